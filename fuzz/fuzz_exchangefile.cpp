// Fuzzes the reading and checking of comma-separated exchange files: any bytes give checked
// records or the program's error naming a line, never a crash, leak, hang or sanitizer report;
// records that load, written again in the export's spelling, read back equal.
#include "AppError.h"
#include "CsvWriter.h"
#include "ImportMapFile.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The colour is narrowed to qint32 before it is widened, so the cell holds its signed 32-bit
// value.
QVariant Colour(OleColor c) { return qint64(qint32(c)); }

// Rewrites the parsed records as CSV with one header covering both kinds. Nodes put empty
// KeySource and KeyDest cells, and links an empty Key, so the writer gets every column it is named
// with.
QByteArray Written(const ExchangeFile& file)
{
    CsvWriter out({"Type", "Key", "Left", "Top", "width", "height", "Description", "Shape", "FillColor",
                   "BorderColor", "ForeColor", "PicturePos", "DrawStyle", "DrawWidth", "Shadow", "ShapeOrientation",
                   "xTextMargin", "yTextMargin", "HIDDEN", "Selectable", "Marked", "Tag", "Group", "level", "KeySource",
                   "KeyDest", "ArrowDest", "ArrowMiddle", "ArrowSource", "LineColor", "style", "JumpStyle",
                   "ArrowSizeDest", "ArrowSizeMiddle", "ArrowSizeSource", "text", "Oriented"});
    for (const ExchangeRecord& record : file.records) {
        if (const auto* n = std::get_if<ExchangeNode>(&record)) {
            out.addRecord({{"Type", "Node"}, {"Key", n->key}, {"Left", n->left}, {"Top", n->top}, {"width", n->width},
                           {"height", n->height}, {"Description", n->description}, {"Shape", n->shape},
                           {"FillColor", Colour(n->fillColor)}, {"BorderColor", Colour(n->borderColor)},
                           {"ForeColor", Colour(n->foreColor)}, {"PicturePos", n->picturePos},
                           {"DrawStyle", n->drawStyle}, {"DrawWidth", n->drawWidth}, {"Shadow", n->shadow},
                           {"ShapeOrientation", n->shapeOrientation}, {"xTextMargin", n->xTextMargin},
                           {"yTextMargin", n->yTextMargin}, {"HIDDEN", n->hidden}, {"Selectable", n->selectable},
                           {"Marked", n->marked}, {"Tag", n->tag}, {"Group", n->group}, {"level", n->level},
                           {"KeySource", QString()}, {"KeyDest", QString()}});
        } else {
            // Any record that is not a node is taken as a link. If it were neither, std::get would
            // throw bad_variant_access.
            const auto& l = std::get<ExchangeLink>(record);
            // A link holds its ends as indices into file.records. Each index must name a node
            // record, whose key is then looked up so the rewritten link names its ends by key.
            const QString& from = std::get<ExchangeNode>(file.records[l.origin]).key;
            const QString& to = std::get<ExchangeNode>(file.records[l.destination]).key;
            out.addRecord({{"Type", "Link"}, {"Key", QString()}, {"KeySource", from}, {"KeyDest", to},
                           {"ArrowDest", l.arrowDest}, {"ArrowMiddle", l.arrowMiddle}, {"ArrowSource", l.arrowSource},
                           {"ForeColor", Colour(l.foreColor)}, {"LineColor", Colour(l.lineColor)},
                           {"DrawStyle", l.drawStyle}, {"DrawWidth", l.drawWidth}, {"style", l.style},
                           {"JumpStyle", l.jumpStyle}, {"ArrowSizeDest", l.arrowSizeDest},
                           {"ArrowSizeMiddle", l.arrowSizeMiddle}, {"ArrowSizeSource", l.arrowSizeSource},
                           {"text", l.text}, {"HIDDEN", l.hidden}, {"Oriented", l.oriented}, {"Marked", l.marked},
                           {"Selectable", l.selectable}});
        }
    }
    return out.bytes();
}

// The records without the lines they stood on, which a rewrite may move.
std::vector<ExchangeRecord> WithoutLines(std::vector<ExchangeRecord> records)
{
    // The records are taken by value, so zeroing the lines leaves the caller's copies untouched.
    for (ExchangeRecord& r : records)
        std::visit([](auto& item) { item.line = 0; }, r);
    return records;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    ExchangeFile file;
    try {
        file = ParseExchangeFile(bytes, QStringLiteral("fuzz.csv"));
    } catch (const AppError& e) {
        // A refusal counts only if its message starts with the file name passed here followed by
        // ", line ", so every error must point at a line. Any other exception escapes, and the
        // fuzzer reports it as a crash.
        if (!e.Description.startsWith(QLatin1String("fuzz.csv, line "))) {
            std::fprintf(stderr, "an error names no line: %s\n", qPrintable(e.Description));
            std::abort();
        }
        return 0;
    }
    // The rewritten bytes must parse. An AppError here is not caught and ends the run.
    const ExchangeFile again = ParseExchangeFile(Written(file), QStringLiteral("again.csv"));
    // The comparison covers every field except the line, so a field the writer drops or spells
    // differently shows up as a difference.
    if (WithoutLines(again.records) != WithoutLines(file.records)) {
        std::fprintf(stderr, "records written and read again differ\n");
        std::abort();
    }
    return 0;
}
