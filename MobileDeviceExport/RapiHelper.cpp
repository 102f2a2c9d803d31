#include "MobileDeviceExport/RapiHelper.h"

RapiHelper& RapiHelper::instance()
{
    static RapiHelper helper;
    return helper;
}

bool RapiHelper::fileExistsOnDevice(const QString& path) { return device_ && device_->fileExists(path); }

bool RapiHelper::createDirectoryOnDevice(const QString& path) { return device_ && device_->createDirectory(path); }

QString RapiHelper::getStorageCards(const QString& profile)
{
    if (!device_) return QString();
    QString folder = device_->storageFolder(profile);
    if (folder.isEmpty()) return folder;
    if (!folder.startsWith(QLatin1Char('\\'))) folder.prepend(QLatin1Char('\\'));
    if (!folder.endsWith(QLatin1Char('\\'))) folder.append(QLatin1Char('\\'));
    return folder;
}

bool RapiHelper::copyFromDevice(const QString& deviceFile, const QString& pcFile)
{
    return device_ && device_->copyFromDevice(deviceFile, pcFile);
}

bool RapiHelper::copyToDevice(const QString& pcFile, const QString& deviceFile)
{
    return device_ && device_->copyToDevice(pcFile, deviceFile);
}
