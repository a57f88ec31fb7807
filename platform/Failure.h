#pragma once

#include <QString>
#include <exception>

namespace platform {

// A platform operation that failed. Guarded handlers catch it and show its description.
class Failure : public std::exception
{
public:
    explicit Failure(QString description);

    const QString& description() const { return description_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString description_;
    QByteArray utf8_;
};

// Descriptions for the failures the program itself detects.
inline constexpr const char* kOverflow = "Overflow";
inline constexpr const char* kInvalidPropertyValue = "Invalid property value";

} // namespace platform
