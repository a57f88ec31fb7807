#include "platform/files/InstanceLock.h"

#include <QDir>
#include <windows.h>

namespace platform {

namespace {

QString systemError(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return message;
}

} // namespace

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock()
{
    unlock();
}

bool InstanceLock::isLocked() const
{
    return handle_ != -1;
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (isLocked())
        return Result::Acquired;
    error_.clear();
    const std::wstring name = path_.toStdWString();
    // Opened without sharing: the system refuses every other open until this handle closes,
    // which it does when the process ends in any way.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD error = file == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (file == INVALID_HANDLE_VALUE && error != ERROR_SHARING_VIOLATION) {
        // A folder that can't take a new file may still hold the lock file from before.
        file = CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
            error = ERROR_SHARING_VIOLATION;
    }
    if (file == INVALID_HANDLE_VALUE) {
        if (error == ERROR_SHARING_VIOLATION)
            return Result::HeldElsewhere;
        error_ = systemError(error);
        return Result::Unavailable;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error_ = QStringLiteral("not an ordinary file");
        return Result::Unavailable;
    }
    handle_ = reinterpret_cast<qintptr>(file);
    return Result::Acquired;
}

void InstanceLock::unlock()
{
    if (!isLocked())
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

QString privateTempFolder()
{
    // Each user has a temporary folder of their own here, which others can't open.
    return QDir::tempPath();
}

QString makePrivateFolder(const QString& folder)
{
    QDir().mkpath(folder);
    return {};
}

} // namespace platform
