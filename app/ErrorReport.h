#pragma once

#include <QString>

namespace platform {
class MessageBox;
}

namespace app {

// Where users are asked to send a screenshot of an error report.
inline constexpr const char* kSupportAddress = "support@glintrow.example";

// The report's text: description, CR LF, location, "at line ", step, CR CR, the request.
QString applicationErrorText(const QString& description, const QString& location, int step);

// Shows the report modally and returns once the user has confirmed it.
void ShowApplicationError(platform::MessageBox& messages, const QString& description,
                          const QString& location, int step);

} // namespace app
