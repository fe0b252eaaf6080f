#include "platform/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace vb {

namespace {
// Keys and sections may hold characters QSettings treats as separators.
QString safePart(const QString &s)
{
    QString out = s;
    out.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return out;
}

QSettings store(const QString &appName)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Ornivex"),
                     safePart(appName.isEmpty() ? AppName() : appName));
}
} // namespace

QString AppName()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    const QString name = QFileInfo(path).completeBaseName();
    return name.isEmpty() ? QStringLiteral("ornivex") : name;
}

QString GetSetting(const QString &appName, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    QSettings s = store(appName);
    const QString path = safePart(section) + QLatin1Char('/') + safePart(key);
    if (!s.contains(path)) { return defaultValue; }
    return s.value(path).toString();
}

void SaveSetting(const QString &appName, const QString &section, const QString &key,
                 const QString &value)
{
    QSettings s = store(appName);
    s.setValue(safePart(section) + QLatin1Char('/') + safePart(key), value);
    s.sync();
}

void DeleteSetting(const QString &appName, const QString &section, const QString &key)
{
    QSettings s = store(appName);
    if (key.isEmpty()) { s.remove(safePart(section)); }
    else { s.remove(safePart(section) + QLatin1Char('/') + safePart(key)); }
    s.sync();
}

} // namespace vb
