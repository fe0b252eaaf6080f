// ornivex-mkdb: makes the shipped database from the SQL scripts.
//   ornivex-mkdb <db-scripts-folder> <output-file>
// The file is encrypted with the database-key setting and the administrator gets the
// default-password setting. An existing file is never touched.

#include "core/QeConfig.h"
#include "core/QeDbBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        err << "usage: ornivex-mkdb <db-scripts-folder> <output-file>\n";
        return 1;
    }
    const QString scripts = args.at(0);
    const QString file = args.at(1);

    QString error;
    if (!QeDbBuilder::BuildDatabase(scripts, file, QeConfig::DatabaseKey(), &error)) {
        err << "ornivex-mkdb: database not made: " << error << "\n";
        return 1;
    }
    out << "ornivex-mkdb: made " << QDir::toNativeSeparators(file) << "\n";
    return 0;
}
