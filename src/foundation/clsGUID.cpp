/*
 * Makes a random key as upper-case braced text, or empty text on failure.
 */
#include "clsGUID.h"

#include <QUuid>

QString clsGUID::CreateGUID()
{
    try {
        QUuid id = QUuid::createUuid();
        if (id.isNull())
            return {};
        return id.toString(QUuid::WithBraces).toUpper();
    } catch (...) {
        return {};
    }
}
