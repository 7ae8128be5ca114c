/*
 * Packs the collected entries into a zip archive held in memory. finish() opens a libzip archive
 * on an empty buffer source and adds each entry as a source over its own bytes. It then closes the
 * archive to write everything into the buffer and reads the buffer back. Each failure path frees
 * what libzip holds at that point and ends in ZipFailed, which raises AppError.
 */
#include "ZipWriter.h"

#include "AppError.h"

#include <zip.h>

#include <cstdio>

namespace {

[[noreturn]] void ZipFailed(zip_error_t* error)
{
    // The message is copied before zip_error_fini, which releases the string it points to.
    const QString why = QString::fromLocal8Bit(zip_error_strerror(error));
    zip_error_fini(error);
    Raise(ErrNo::InternalError, QStringLiteral("The presentation could not be packed: %1").arg(why),
          QStringLiteral("ZipWriter"));
}

}

void ZipWriter::add(const QString& name, const QByteArray& data, bool compress)
{
    m_entries.append({name, data, compress});
}

QByteArray ZipWriter::finish() const
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        ZipFailed(&error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        ZipFailed(&error);
    }
    // The buffer outlives the archive: the packed bytes are read from it after closing.
    zip_source_keep(buffer);

    auto abandon = [&] {
        // The archive's error is copied out first, because zip_discard frees the archive and its
        // error with it.
        zip_error_set(&error, zip_error_code_zip(zip_get_error(archive)), zip_error_code_system(zip_get_error(archive)));
        zip_discard(archive);
        zip_source_free(buffer);
        ZipFailed(&error);
    };
    for (const Entry& entry : m_entries) {
        // The entries' bytes live in m_entries until zip_close has read them.
        zip_source_t* source = zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
        if (!source)
            abandon();
        const zip_int64_t index = zip_file_add(archive, entry.Name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // zip_file_add failed, so the source is still this code's to free.
            zip_source_free(source);
            abandon();
        }
        if (zip_set_file_compression(archive, zip_uint64_t(index), entry.Compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0) < 0)
            abandon();
    }
    // zip_close writes the whole archive into buffer, and only now are the entries' bytes read.
    if (zip_close(archive) < 0)
        abandon();

    QByteArray bytes;
    if (zip_source_open(buffer) < 0) {
        zip_error_set(&error, zip_error_code_zip(zip_source_error(buffer)), 0);
        zip_source_free(buffer);
        ZipFailed(&error);
    }
    char chunk[65536];
    zip_int64_t n;
    while ((n = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, qsizetype(n));
    // The read error is taken from buffer before buffer is freed. The loop ends on 0 at the end of
    // the data, or on a negative count when a read fails.
    const bool readFailed = n < 0;
    if (readFailed)
        zip_error_set(&error, zip_error_code_zip(zip_source_error(buffer)), 0);
    zip_source_close(buffer);
    zip_source_free(buffer);
    if (readFailed)
        ZipFailed(&error);
    zip_error_fini(&error);
    return bytes;
}
