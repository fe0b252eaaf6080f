#pragma once
// Shared test helpers: a scripted answerer for message and input boxes, and an isolated
// settings store.

#include "platform/MsgBox.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// Installs itself as the box answerer for its lifetime and records every box.
class ScriptedBoxes {
public:
    ScriptedBoxes();
    ~ScriptedBoxes();
    // Answers given in order; when they run out, message boxes get their default button and
    // input boxes are cancelled.
    void queueButton(int button);
    void queueText(const QString &text);
    void queueCancel();

    QList<vb::BoxCall> calls;
    QStringList prompts() const;
    void clear() { calls.clear(); m_answers.clear(); }

private:
    QList<vb::BoxAnswer> m_answers;
};

// Points the settings store at a private folder (call before any setting is read).
void isolateSettings();

// The source tree, for db/ scripts and fixtures.
QString sourceDir();

// Creates an encrypted database file keyed with key and runs the statements in it.
// Returns an empty text on success, else the error.
QString createTestDatabase(const QString &path, const QString &key, const QStringList &statements);

// A fresh copy of the shipped database, built from db/ (once per test run, then copied),
// connected as the shared cSQL, with AppFolder and PicsFolder in a private folder and the
// shipped administrator (user 1) logged in. The company record is loaded into cCompany.
class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    // Reconnects cSQL to a fresh copy (for tests that want a clean database).
    void reset();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_error;
};
