#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// A band as the app server describes it.
struct Band
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    // Where the band's picture is fetched from; empty without one.
    Q_PROPERTY(QString imageAddress READ imageAddressText)

public:
    QString id;
    QString name;
    std::optional<QString> slug;
    std::optional<QString> imageUrl;
    QString description;
    QStringList genres;
    std::optional<QString> website;
    std::optional<QString> facebookUrl;
    std::optional<QString> instagramUrl;
    std::optional<QString> bandcampUrl;
    std::optional<QString> spotifyUrl;
    std::optional<QString> youtubeUrl;
    std::optional<QString> discogsUrl;
    std::optional<qint64> eventCount;
    std::optional<qint64> locationCount;

    // Fails when "genres" is a list holding anything but texts, or a count is no integer.
    static std::optional<Band> fromJson(const QJsonObject &json, QString *error = nullptr);

    // `imageUrl` as an address on the station's web site, unless it is one already.
    std::optional<QString> imageAddress() const;
    QString imageAddressText() const { return imageAddress().value_or(QString()); }

    bool operator==(const Band &) const = default;
};

Q_DECLARE_METATYPE(Band)
