#pragma once
// One field: a column of a table definition, or the column of a recordset's current row with its
// value.
#include "Connection.h"
#include "DaoTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <type_traits>

namespace dao {

class Recordset;

class Field {
public:
    QString Name() const { return name_; }
    int Type() const { return type_; }
    int Size() const { return size_; }

    // The value of the current row; a null QVariant for NULL.
    QVariant Value() const;
    bool IsNull() const;
    // Typed reads. Reading NULL as text, a number or Yes/No raises 94 ("Invalid use of Null").
    QString Text() const; // a Yes/No value reads "True" or "False"
    qint64 Long() const;
    double Double() const;
    bool Bool() const;
    // The value joined with the empty text: NULL reads as "".
    QString TextOrEmpty() const;
    // The bytes of a binary value (no bytes for NULL).
    QByteArray Bytes() const;

    // Sets the value of the row being added or edited. A null text is written as "".
    template <class T>
    void setValue(const T& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            setStored(detail::Value(qint64(v ? 1 : 0)));
        else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
            setStored(detail::Value(qint64(v)));
        else if constexpr (std::is_floating_point_v<T>)
            setStored(detail::Value(double(v)));
        else if constexpr (std::is_same_v<T, QString>)
            setStored(detail::Value(v));
        else if constexpr (std::is_same_v<T, QByteArray>)
            setStored(detail::Value(v));
        else if constexpr (std::is_same_v<T, QVariant>)
            setStored(detail::ToValue(v));
        else if constexpr (std::is_convertible_v<const T&, const char*>)
            setStored(detail::Value(QString::fromUtf8(static_cast<const char*>(v))));
        else
            setStored(detail::ToValue(QVariant::fromValue(v)));
    }
    // Adds bytes to the end of the binary value of the row being added or edited.
    void AppendChunk(const QByteArray& bytes);
    // length bytes from offset (fewer at the end of the value).
    QByteArray GetChunk(qint64 offset, qint64 length) const;
    // The number of bytes of a binary or text value; 0 for NULL.
    qint64 FieldSize() const;

private:
    friend class Recordset;
    friend class TableDef;
    friend class Fields;

    Field(QString name, int type, int size) : name_(std::move(name)), type_(type), size_(size) {}

    Recordset& owner(const char* source) const;
    detail::Value current() const;
    // The current row's value in the statement when it is read straight from there and is stored
    // as given (an SQLite storage class); nullptr otherwise. Raises 94 for NULL.
    sqlite3_value* plain(int storage) const;
    // The current row's value in the statement with its storage class; nullptr while the row is
    // being added or edited.
    sqlite3_value* stored(int& kind) const;
    void setStored(detail::Value v);

    QString name_;
    int type_;
    int size_;
    Recordset* rs_ = nullptr; // a definition's field has none
    int column_ = -1;         // result column of the recordset's statement
    int index_ = -1;          // position among the recordset's fields
    QString origin_;          // column of the base table, when the field is one
};

} // namespace dao
