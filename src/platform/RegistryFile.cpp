/*
 * Converts a RegistryKey tree to JSON text and back. Writing is done by hand rather than through
 * QJsonDocument. appendKey prints each key as an object with name, values and keys, and nests each
 * child key four spaces deeper. appendData encodes each value by its type: strings as JSON
 * strings, a DWORD as a number, a QWORD as a string of digits, binary data as a Base64 string and
 * a multi-string as an array. Reading parses with QJsonDocument and checks the result in readKey,
 * which refuses a missing or mistyped field, an invalid child key name, an unknown type name, and
 * two values or two child keys whose names differ only in case, saying why through error.
 */
#include "platform/RegistryFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

struct TypeName {
    RegistryType type;
    const char* name;
};

// The type names written to and read from the file. A type not listed is written as REG_NONE,
// which typeFromName does not accept.
constexpr TypeName kTypeNames[] = {
    {RegistryType::Sz, "REG_SZ"},         {RegistryType::ExpandSz, "REG_EXPAND_SZ"},
    {RegistryType::Binary, "REG_BINARY"}, {RegistryType::Dword, "REG_DWORD"},
    {RegistryType::MultiSz, "REG_MULTI_SZ"}, {RegistryType::Qword, "REG_QWORD"},
};

const char* typeName(RegistryType type)
{
    for (const TypeName& entry : kTypeNames) {
        if (entry.type == type)
            return entry.name;
    }
    return "REG_NONE";
}

bool typeFromName(const QString& name, RegistryType& type)
{
    for (const TypeName& entry : kTypeNames) {
        if (name == QLatin1String(entry.name)) {
            type = entry.type;
            return true;
        }
    }
    return false;
}

void appendHex4(QByteArray& out, char16_t unit)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kDigits[(unit >> shift) & 0xF];
}

// Encodes one code point in 1 to 4 UTF-8 bytes; U+00E9 gives 0xC3 0xA9.
void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// UTF-8 for everything that has a UTF-8 form; an unpaired surrogate has none
// and is written as its escape.
void appendString(QByteArray& out, const QString& text)
{
    out += '"';
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        // QString holds UTF-16 units, so a character above U+FFFF arrives as two units.
        const char16_t unit = text[i].unicode();
        switch (unit) {
        case u'"': out += "\\\""; continue;
        case u'\\': out += "\\\\"; continue;
        case u'\n': out += "\\n"; continue;
        case u'\r': out += "\\r"; continue;
        case u'\t': out += "\\t"; continue;
        default: break;
        }
        if (unit < 0x20) {
            appendHex4(out, unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            appendHex4(out, unit);
        } else {
            appendUtf8(out, unit);
        }
    }
    out += '"';
}

void appendData(QByteArray& out, const RegistryValue& value)
{
    switch (value.type) {
    case RegistryType::Sz:
    case RegistryType::ExpandSz:
        appendString(out, value.text);
        break;
    case RegistryType::Dword:
        // A DWORD is written as a plain JSON number; the mask keeps the low 32 bits, which a
        // double holds exactly.
        out += QByteArray::number(value.number & 0xFFFFFFFFu);
        break;
    case RegistryType::Qword:
        // A QWORD is quoted because a JSON number is read as a double, which cannot hold every
        // 64-bit value; readData accepts only a string of digits for it.
        out += '"' + QByteArray::number(qulonglong(value.number)) + '"';
        break;
    case RegistryType::Binary:
        // Binary data is written as a quoted Base64 string, which is read back with strict
        // decoding.
        out += '"' + value.bytes.toBase64() + '"';
        break;
    case RegistryType::MultiSz:
        out += '[';
        for (qsizetype i = 0; i < value.strings.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendString(out, value.strings[i]);
        }
        out += ']';
        break;
    }
}

void appendKey(QByteArray& out, const RegistryKey& key, int indent)
{
    // The key's braces sit at indent and its fields two spaces deeper; each value line adds two
    // more, and each child key starts four spaces deeper. For the root: braces at 0, fields at 2,
    // values at 4, child braces at 4.
    const QByteArray pad(indent, ' ');
    const QByteArray inner(indent + 2, ' ');
    out += pad + "{\n" + inner + "\"name\": ";
    appendString(out, key.name);
    out += ",\n" + inner + "\"values\": [";
    for (size_t i = 0; i < key.values.size(); ++i) {
        const RegistryValue& value = key.values[i];
        // Each item starts on its own line, and an empty array stays on one line as [].
        out += i == 0 ? "\n" : ",\n";
        out += inner + "  {\"name\": ";
        appendString(out, value.name);
        out += ", \"type\": \"";
        out += typeName(value.type);
        out += "\", \"data\": ";
        appendData(out, value);
        out += '}';
    }
    if (!key.values.empty())
        out += '\n' + inner;
    out += "],\n" + inner + "\"keys\": [";
    for (size_t i = 0; i < key.keys.size(); ++i) {
        out += i == 0 ? "\n" : ",\n";
        appendKey(out, *key.keys[i], indent + 4);
    }
    if (!key.keys.empty())
        out += '\n' + inner;
    out += "]\n" + pad + '}';
}

bool readData(const QJsonValue& data, RegistryValue& value)
{
    switch (value.type) {
    case RegistryType::Sz:
    case RegistryType::ExpandSz:
        value.text = data.toString();
        return data.isString();
    case RegistryType::Dword: {
        // Only whole numbers from 0 to 4294967295 pass: 3.5, -1 and 4294967296 fail, and so does
        // any non-number, because of isDouble.
        const double number = data.toDouble(-1);
        if (!data.isDouble() || number < 0 || number > 4294967295.0 || std::floor(number) != number)
            return false;
        value.number = uint64_t(number);
        return true;
    }
    case RegistryType::Qword: {
        // Digits only, with no sign or spaces: "18446744073709551615" passes, while "-1" and ""
        // fail; toULongLong still fails for a value too large for 64 bits.
        const QString digits = data.toString();
        if (!data.isString() || digits.isEmpty()
            || std::any_of(digits.begin(), digits.end(), [](QChar c) { return c < u'0' || c > u'9'; }))
            return false;
        bool ok = false;
        value.number = digits.toULongLong(&ok);
        return ok;
    }
    case RegistryType::Binary: {
        if (!data.isString())
            return false;
        // AbortOnBase64DecodingErrors turns any invalid Base64 character into a failure instead of
        // skipping it.
        auto decoded = QByteArray::fromBase64Encoding(data.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        value.bytes = std::move(decoded.decoded);
        return bool(decoded);
    }
    case RegistryType::MultiSz:
        if (!data.isArray())
            return false;
        // Every item must be a string; a single number makes the whole value invalid.
        for (const QJsonValue& item : data.toArray()) {
            if (!item.isString())
                return false;
            value.strings.append(item.toString());
        }
        return true;
    }
    return false;
}

// Two names that differ only in case cannot both exist in one key.
bool addName(QSet<QString>& seen, const QString& name)
{
    // Case folding makes "Path" and "PATH" the same entry in the set.
    const QString folded = name.toCaseFolded();
    if (seen.contains(folded))
        return false;
    seen.insert(folded);
    return true;
}

std::shared_ptr<RegistryKey> readKey(const QJsonValue& json, bool isRoot, QString& error)
{
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value(QLatin1String("name"));
    // toObject gives an empty object for a non-object, so its name lookup fails this same check.
    if (!json.isObject() || !name.isString()) {
        error = QStringLiteral("a key without a name");
        return nullptr;
    }
    auto key = std::make_shared<RegistryKey>();
    key->name = name.toString();
    // A child key's name must come back from splitKeyPath as exactly itself, so a name the path
    // split would cut up or change is refused; the root's name is not checked.
    if (!isRoot && (splitKeyPath(key->name) != QStringList{key->name})) {
        error = QStringLiteral("invalid key name \"%1\"").arg(key->name);
        return nullptr;
    }
    const QJsonValue values = object.value(QLatin1String("values"));
    const QJsonValue keys = object.value(QLatin1String("keys"));
    if (!values.isArray() || !keys.isArray()) {
        error = QStringLiteral("key \"%1\" lacks its values or keys").arg(key->name);
        return nullptr;
    }

    // Values and child keys keep separate sets, so a value and a key may share a name.
    QSet<QString> seen;
    for (const QJsonValue& item : values.toArray()) {
        const QJsonObject entry = item.toObject();
        RegistryValue value;
        // The name is read before the checks, so that the error message can show it.
        value.name = entry.value(QLatin1String("name")).toString();
        if (!item.isObject() || !entry.value(QLatin1String("name")).isString()
            || !typeFromName(entry.value(QLatin1String("type")).toString(), value.type)
            || !readData(entry.value(QLatin1String("data")), value)) {
            error = QStringLiteral("invalid value \"%1\" in key \"%2\"").arg(value.name, key->name);
            return nullptr;
        }
        if (!addName(seen, value.name)) {
            error = QStringLiteral("value \"%1\" twice in key \"%2\"").arg(value.name, key->name);
            return nullptr;
        }
        key->values.push_back(std::move(value));
    }

    seen.clear();
    for (const QJsonValue& item : keys.toArray()) {
        // Recursive: a child's failure stops the whole read, and error keeps the child's own
        // message.
        std::shared_ptr<RegistryKey> child = readKey(item, false, error);
        if (!child)
            return nullptr;
        if (!addName(seen, child->name)) {
            error = QStringLiteral("key \"%1\" twice in key \"%2\"").arg(child->name, key->name);
            return nullptr;
        }
        key->keys.push_back(std::move(child));
    }
    return key;
}

} // namespace

QByteArray registryToJson(const RegistryKey& root)
{
    QByteArray out;
    appendKey(out, root, 0);
    // The text ends with a newline after the root's closing brace.
    out += '\n';
    return out;
}

std::shared_ptr<RegistryKey> registryFromJson(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // A null document means the parse failed; the reason and its byte offset are reported.
    if (document.isNull()) {
        error = QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return nullptr;
    }
    if (!document.isObject()) {
        error = QStringLiteral("the top level is not a key");
        return nullptr;
    }
    // The root is read with isRoot set, so its name is not checked as a key name.
    return readKey(document.object(), true, error);
}

} // namespace platform
