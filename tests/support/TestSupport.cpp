#include "TestSupport.h"

#include <QSettings>
#include <QStandardPaths>

ScriptedBoxes::ScriptedBoxes()
{
    vb::SetBoxAnswerer([this](const vb::BoxCall &call) {
        calls.append(call);
        if (!m_answers.isEmpty()) { return m_answers.takeFirst(); }
        vb::BoxAnswer a;
        if (call.kind == vb::BoxCall::Input) {
            a.cancelled = true;
        } else {
            switch (call.style & 0x7) {
            case vb::vbYesNo: case vb::vbYesNoCancel: a.button = (call.style & 0x100) ? vb::vbNo : vb::vbYes; break;
            case vb::vbRetryCancel: a.button = vb::vbRetry; break;
            case vb::vbAbortRetryIgnore: a.button = vb::vbAbort; break;
            default: a.button = vb::vbOK; break;
            }
        }
        return a;
    });
}

ScriptedBoxes::~ScriptedBoxes() { vb::SetBoxAnswerer({}); }

void ScriptedBoxes::queueButton(int button) { vb::BoxAnswer a; a.button = button; m_answers.append(a); }
void ScriptedBoxes::queueText(const QString &text) { vb::BoxAnswer a; a.text = text; m_answers.append(a); }
void ScriptedBoxes::queueCancel() { vb::BoxAnswer a; a.cancelled = true; m_answers.append(a); }

QStringList ScriptedBoxes::prompts() const
{
    QStringList out;
    for (const auto &c : calls) { out << c.prompt; }
    return out;
}

void isolateSettings()
{
    static QTemporaryDir dir;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
    QStandardPaths::setTestModeEnabled(true);
}

QString sourceDir() { return QStringLiteral(ORNIVEX_SOURCE_DIR); }
