#pragma once
// The text of a settings file in the INI form QSettings reads and writes: its keys and their
// texts read from the bytes, changed, and written back as bytes QSettings reads the same. Where
// the file is and whether it may be read are the settings store's to judge.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace QeIniText {

// A key as QSettings addresses it: its parts joined by "/", with no empty part ("a//b/" is "a/b").
QString NormalKey(const QString &key);

class Document {
public:
    // Reads the text as QSettings reads a file: sections, keys and values with QSettings'
    // escapes and quotes, comments, continued lines; what it passes over (a line with no "="),
    // this passes over too. A key stored twice holds its last value.
    explicit Document(const QByteArray &text = QByteArray());

    // Every key stored, "section/key" (a key of the [General] section has no section part),
    // in the order they first appear.
    QStringList keys() const;
    // What QSettings' value(key).toString() gives for a stored key; nothing for a key not stored.
    // A value QSettings reads as a list or as a value of some other kind than text (a
    // "@Rect(...)", a "@Variant(...)") gives the empty text, as it gives there.
    std::optional<QString> value(const QString &key) const;
    // Whether the key, or any key below it ("key/..."), is stored.
    bool contains(const QString &keyOrGroup) const;

    void setValue(const QString &key, const QString &text);
    // Removes the key and every key below it; whether anything was removed.
    bool remove(const QString &keyOrGroup);

    // The whole text: a section per first part of the keys, in the order they first appear, a
    // key set here escaped as QSettings escapes a text, every other value as it was read.
    QByteArray text() const;

private:
    struct Entry {
        QString key;
        QByteArray raw; // the value as it stands after "=" in the file, escapes and all
    };
    std::vector<Entry> m_entries;
    QHash<QString, size_t> m_index;
    void put(const QString &key, const QByteArray &raw);
};

} // namespace QeIniText
