#pragma once

#include "models/event_attendee.h"
#include "models/rsvp_transport_payload.h"
#include "screens/events/geocode_free_text.h"
#include "screens/events/start_point_preview_map.h"
#include "widgets/map_bridge.h"
#include "widgets/map_geometry.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DialogHost;
class MapEnvironment;
class OneShotTimer;
class SnackBarHost;

// The travel plan wizard of the event page's sheet: the mode, a driver's seats or a local's
// places, the start point with its map preview and the travel day, one step at a time. Closing
// it, by saving or otherwise, ends it once; `result()` then holds the saved plan.
class TravelPlanWizardState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the event page")
    // One map per mode: "mode" and "text", in the order offered.
    Q_PROPERTY(QVariantList modeChoices READ modeChoices CONSTANT)
    Q_PROPERTY(QString transportMode READ transportMode NOTIFY choicesChanged)
    Q_PROPERTY(int step READ step NOTIFY choicesChanged)
    Q_PROPERTY(int totalSteps READ totalSteps NOTIFY choicesChanged)
    // What the current step asks: "mode", "offer", "counter", "start" or "day".
    Q_PROPERTY(QString stepKind READ stepKind NOTIFY choicesChanged)
    // "n/total" and the step's title.
    Q_PROPERTY(QString stepLine READ stepLine NOTIFY choicesChanged)
    // An "offer" step: the yes row's text and the answer given.
    Q_PROPERTY(QString offerYesText READ offerYesText NOTIFY choicesChanged)
    Q_PROPERTY(bool offerAnswer READ offerAnswer NOTIFY choicesChanged)
    // A "counter" step: its number and its maximum.
    Q_PROPERTY(int counterValue READ counterValue NOTIFY choicesChanged)
    Q_PROPERTY(int counterMaximum READ counterMaximum NOTIFY choicesChanged)
    Q_PROPERTY(QString startText READ startText WRITE setStartText NOTIFY startTextChanged)
    Q_PROPERTY(QString startLabel READ startLabel NOTIFY choicesChanged)
    Q_PROPERTY(QString startIcon READ startIcon NOTIFY choicesChanged)
    Q_PROPERTY(bool geocoding READ geocoding NOTIFY previewChanged)
    // Under the start field; empty for none.
    Q_PROPERTY(QString geoHint READ geoHint NOTIFY previewChanged)
    Q_PROPERTY(bool hasPreview READ hasPreview NOTIFY previewChanged)
    Q_PROPERTY(double previewLatitude READ previewLatitude NOTIFY previewChanged)
    Q_PROPERTY(double previewLongitude READ previewLongitude NOTIFY previewChanged)
    Q_PROPERTY(QString mapStyleUrl READ mapStyleUrl CONSTANT)
    // The preview map on `previewLatitude`/`previewLongitude`; null without a preview or maps.
    Q_PROPERTY(MapBridge *previewMap READ previewMap NOTIFY previewChanged)
    // The travel day, "Samstag, 03.05.2025".
    Q_PROPERTY(QString travelDayText READ travelDayText NOTIFY choicesChanged)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY choicesChanged)
    Q_PROPERTY(bool lastStep READ lastStep NOTIFY choicesChanged)

public:
    static constexpr std::chrono::milliseconds previewDelay{350};
    static constexpr int maxSeats = 9;
    static constexpr int maxPlaces = 20;

    struct Dependencies
    {
        SnackBarHost &snackBars;
        GeocodeFreeText geocode;
        // The pause in typing before the preview follows.
        std::unique_ptr<OneShotTimer> previewTimer;
        // The preview map's style.
        QString mapStyleUrl;
        // None: the preview shows no map.
        MapEnvironment *maps = nullptr;
    };

    struct Opening
    {
        // The event's start day; none: today is the travel day of a new plan.
        std::optional<QDate> eventDate;
        // The plan being edited; none: a new plan from the defaults.
        std::optional<EventAttendee> initial;
        bool editing = false;
        QDate today;
    };

    TravelPlanWizardState(Dependencies dependencies, Opening opening, QObject *parent = nullptr);
    ~TravelPlanWizardState() override;

    // Shows `wizard` (which the dialog host then owns) in its sheet and waits until it closes;
    // none when the user dismissed it.
    static QCoro::Task<std::optional<RsvpTransportPayload>> ask(DialogHost &dialogs,
                                                                TravelPlanWizardState *wizard);

    QVariantList modeChoices() const;
    QString transportMode() const { return m_mode; }
    bool offersSeats() const { return m_offersSeats; }
    bool offersSleepSpots() const { return m_offersSleepSpots; }
    bool offersCouch() const { return m_offersCouch; }
    int carSeatsFree() const { return m_carSeatsFree; }
    int hostSleepSpots() const { return m_hostSleepSpots; }
    int hostPartyCouchSpots() const { return m_hostPartyCouchSpots; }
    int step() const { return m_step; }
    int startStepIndex() const;
    int submitStepIndex() const { return startStepIndex() + 1; }
    int totalSteps() const { return startStepIndex() + 2; }
    QString stepKind() const;
    QString stepTitle() const;
    QString stepLine() const;
    QString offerYesText() const;
    bool offerAnswer() const;
    int counterValue() const;
    int counterMaximum() const;
    QString startText() const { return m_startText; }
    // Every change waits for a pause in typing before the preview follows.
    void setStartText(const QString &text);
    QString startLabel() const;
    QString startIcon() const;
    bool geocoding() const { return m_geocoding; }
    QString geoHint() const { return m_geoHint; }
    bool hasPreview() const { return m_preview.has_value(); }
    std::optional<MapPoint> preview() const { return m_preview; }
    double previewLatitude() const { return m_preview ? m_preview->latitude : 0; }
    double previewLongitude() const { return m_preview ? m_preview->longitude : 0; }
    QString mapStyleUrl() const { return m_deps.mapStyleUrl; }
    MapBridge *previewMap() const { return m_preview ? m_previewMap.get() : nullptr; }
    StartPointPreviewMap *previewCamera() const { return m_previewCamera.get(); }
    QDate travelDay() const { return m_travelDay; }
    QString travelDayText() const;
    QString mainButtonText() const;
    bool lastStep() const { return m_step >= submitStepIndex(); }
    bool isClosed() const { return m_closed; }
    // The saved plan; none while open or after a dismissal.
    std::optional<RsvpTransportPayload> result() const { return m_result; }

    // Step 0's choice; clears the offers the mode does not have.
    Q_INVOKABLE void chooseMode(const QString &mode);
    // The yes or no of an "offer" step.
    Q_INVOKABLE void answerOffer(bool yes);
    // The counter of a "counter" step, within 1 and its maximum.
    Q_INVOKABLE void changeCounter(int delta);
    // The travel day, without limit.
    Q_INVOKABLE void moveTravelDay(int days);
    Q_INVOKABLE void back();
    // "Weiter", or saving on the last step.
    Q_INVOKABLE void next();
    // The sheet closed: a pending preview is cancelled and later answers are dropped.
    Q_INVOKABLE void close();

    QCoro::Task<> advance();

signals:
    void choicesChanged();
    void startTextChanged();
    void previewChanged();
    // Once, when the wizard closes.
    void finished();

private:
    enum class Step {
        Mode,
        SeatsOffer,
        SeatsCount,
        SleepOffer,
        SleepCount,
        CouchOffer,
        CouchCount,
        Start,
        Day
    };

    // The steps the current choices give, in order; the start and the day end every list.
    QList<Step> steps() const;
    Step currentStep() const;
    bool startMissing() const;
    // The preview belongs to another text, or a newer one is on its way.
    bool previewStale() const;
    QCoro::Task<> updatePreview();
    QCoro::Task<> save();
    RsvpTransportPayload plan() const;
    // One map for the sheet's life, made for the first point and moved to each later one.
    void showPreviewOnMap();

    Dependencies m_deps;
    bool m_editing = false;
    QString m_mode;
    bool m_offersSeats = false;
    bool m_offersSleepSpots = false;
    bool m_offersCouch = false;
    int m_carSeatsFree = 1;
    int m_hostSleepSpots = 1;
    int m_hostPartyCouchSpots = 1;
    QString m_startText;
    QDate m_travelDay;
    int m_step = 0;
    std::optional<MapPoint> m_preview;
    // The trimmed text the preview was looked up for.
    QString m_previewText;
    bool m_geocoding = false;
    QString m_geoHint;
    // Bumped by every lookup: only the newest one's answer counts.
    quint64 m_lookup = 0;
    // A step or a save runs: further taps wait for it.
    bool m_advancing = false;
    bool m_closed = false;
    std::optional<RsvpTransportPayload> m_result;
    std::unique_ptr<MapBridge> m_previewMap;
    // Goes before the map it moves.
    std::unique_ptr<StartPointPreviewMap> m_previewCamera;
};
