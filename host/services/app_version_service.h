#pragma once

#include "platform/app_version.h"

// The version the program was built as: "1.2.3" or "1.2.3+45" (the part after "+" is the build).
class AppVersionService : public AppVersion
{
    Q_OBJECT
public:
    explicit AppVersionService(QString fullVersion, QObject *parent = nullptr);

    QString versionName() const override;
    QString buildNumber() const override;

private:
    QString m_fullVersion;
};
