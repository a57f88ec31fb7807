#include "app/ErrorReport.h"

#include "platform/MessageBox.h"

namespace app {

QString applicationErrorText(const QString& description, const QString& location, int step)
{
    return description + QLatin1String("\r\n") + location + QLatin1String("at line ") +
           QString::number(step) + QLatin1String("\r\r") +
           QLatin1String("Please email screenshot of this message to ") +
           QLatin1String(kSupportAddress);
}

void ShowApplicationError(platform::MessageBox& messages, const QString& description,
                          const QString& location, int step)
{
    messages.show(applicationErrorText(description, location, step),
                  QStringLiteral("Application Error"), platform::MessageBox::Icon::Warning);
}

} // namespace app
