#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The desktop portal's shortcut lists on the wire, a(sa{sv}): an id and its properties for each
// shortcut. The program and the test's stand-in portal read and write them alike.
namespace platform {

struct PortalEntry
{
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const PortalEntry& entry);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalEntry& entry);

// Makes PortalEntry and its list known to QtDBus; more than once does no harm.
void registerPortalTypes();

// a{sv} as QtDBus hands it over: still marshalled, or already a map.
QVariantMap portalMap(const QVariant& value);

// a(sa{sv}) as QtDBus hands it over: still marshalled, or already a list.
QList<PortalEntry> portalEntries(const QVariant& value);

} // namespace platform

Q_DECLARE_METATYPE(platform::PortalEntry)
