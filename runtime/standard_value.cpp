/*
 * Copies a variant recursively into a small set of types, or refuses it as a whole.
 */
#include "runtime/standard_value.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace runtime {

std::optional<QVariant> copyStandardValue(const QVariant& value) {
    // Null is a valid result, an empty QVariant; std::nullopt is kept for values that are refused.
    if (!value.isValid() || value.isNull()) {
        return QVariant();
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QVariant(value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // The listed integer types all come out as signed 64-bit: an int 7 becomes a qlonglong 7.
        // Unsigned 64-bit is not listed and ends in the default branch.
        return QVariant(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QVariant(value.toDouble());
    case QMetaType::QString: {
        const QString text = value.toString();
        // Copying a QString only shares its data; building one from pointer and length gives the
        // copy its own storage. The byte array below works the same way.
        return QVariant(QString(text.constData(), text.size()));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QVariant(QByteArray(bytes.constData(), bytes.size()));
    }
    case QMetaType::QStringList:
    // A QStringList comes out as a QVariantList, so a receiver must not test for the original
    // type.
    case QMetaType::QVariantList: {
        QVariantList copy;
        for (const QVariant& item : value.toList()) {
            auto itemCopy = copyStandardValue(item);
            if (!itemCopy) {
                // One refused item refuses the whole list: 1 followed by an object pointer yields
                // nothing, not a list with just 1.
                return std::nullopt;
            }
            copy.append(*itemCopy);
        }
        return QVariant(copy);
    }
    case QMetaType::QVariantMap:
    // A hash comes out as a QVariantMap, hence ordered by key.
    case QMetaType::QVariantHash: {
        QVariantMap copy;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            auto itemCopy = copyStandardValue(it.value());
            if (!itemCopy) {
                return std::nullopt;
            }
            copy.insert(QString(it.key().constData(), it.key().size()), *itemCopy);
        }
        return QVariant(copy);
    }
    default:
        return std::nullopt;
    }
}

} // namespace runtime
