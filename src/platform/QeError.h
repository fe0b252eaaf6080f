#pragma once
// The program's own errors: a number and a description, as the runtime reports an error. The
// data layer, the JSON bag and the picture encoder raise kinds of it; whoever reports an error
// no one trapped reads every kind the same way, through this type.

#include <QString>

#include <stdexcept>

class QeError : public std::runtime_error {
public:
    QeError(int number, const QString &description)
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description)
    {
    }

    // The runtime's 32-bit error number (an object error, vbObjectError + n, is negative).
    int number() const { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};
