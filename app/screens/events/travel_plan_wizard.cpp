/*
 * Holds the travel plan wizard's state for its QML sheet. The step list is rebuilt from the chosen
 * mode and offer answers on every read, and `m_step` indexes into it. Typing in the start field
 * restarts a debounce timer, and its timeout geocodes the trimmed text; a counter lets only the
 * newest lookup's answer land. Advancing past the start step or saving first waits for any stale
 * lookup; saving then copies the preview's coordinates into the plan, stores it as the result and
 * closes, which emits `finished` only once.
 */
#include "screens/events/travel_plan_wizard.h"

#include "models/transport_mode.h"
#include "navigation/dialog_host.h"
#include "navigation/snack_bar_host.h"
#include "utils/one_shot_timer.h"
#include "widgets/map_environment.h"
#include "widgets/map_settings.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {

const QString carMode = QStringLiteral("car");
const QString localMode = QStringLiteral("local");

// A missing value becomes 1, and anything else is held within 1 and `maximum`. For example, 0
// seats become 1 and 30 seats become 9.
int clamped(std::optional<qint64> value, int maximum)
{
    return int(std::clamp<qint64>(value.value_or(1), 1, maximum));
}

} // namespace

// The counters are clamped to at least 1 even when nothing is offered, so turning an offer on
// later starts from a usable number. An offer counts as made only when the stored mode matches it
// and its count is above zero.
TravelPlanWizardState::TravelPlanWizardState(Dependencies dependencies, Opening opening, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_editing(opening.editing)
{
    const std::optional<EventAttendee> &initial = opening.initial;
    const QString mode = initial ? initial->transportMode.value_or(QString()).trimmed() : QString();
    m_mode = mode.isEmpty() ? QStringLiteral("none") : mode;
    if (initial) {
        m_offersSeats = m_mode == carMode && initial->carSeatsFree.value_or(0) > 0;
        m_offersSleepSpots = m_mode == localMode && initial->hostSleepSpots.value_or(0) > 0;
        m_offersCouch = m_mode == localMode && initial->hostPartyCouchSpots.value_or(0) > 0;
        m_carSeatsFree = clamped(initial->carSeatsFree, maxSeats);
        m_hostSleepSpots = clamped(initial->hostSleepSpots, maxPlaces);
        m_hostPartyCouchSpots = clamped(initial->hostPartyCouchSpots, maxPlaces);
        m_startText = initial->startPointText().value_or(QString()).trimmed();
        const std::optional<QPointF> point = initial->startPoint();
        if (point && isValidMapPoint({point->x(), point->y()}))
            m_preview = MapPoint{point->x(), point->y()};
        // Setting the preview text equal to the start text means a valid stored point is not
        // treated as stale, so no fresh lookup is needed to move on.
        m_previewText = m_startText;
    }
    // Travel day priority: the plan's own departure day, then the event's date, then today.
    if (initial && initial->plannedDepartureDay)
        m_travelDay = *initial->plannedDepartureDay;
    else
        m_travelDay = opening.eventDate.value_or(opening.today);
    // The timer's timeout runs the lookup, and each new preview moves or creates the map. The
    // direct call covers a point already known at opening.
    connect(m_deps.previewTimer.get(), &OneShotTimer::timeout, this, [this] { updatePreview(); });
    connect(this, &TravelPlanWizardState::previewChanged, this, &TravelPlanWizardState::showPreviewOnMap);
    showPreviewOnMap();
}

TravelPlanWizardState::~TravelPlanWizardState() = default;

void TravelPlanWizardState::showPreviewOnMap()
{
    // Does nothing without a point or without map support, so `previewMap` stays null.
    if (!m_preview || !m_deps.maps)
        return;
    if (m_previewCamera) {
        m_previewCamera->setPoint(*m_preview);
        return;
    }
    m_previewMap = std::make_unique<MapBridge>(
        *m_deps.maps, MapBridge::Options{.styleUrl = m_deps.maps->styleUrl(),
                                         .camera = StartPointPreviewMap::cameraOn(*m_preview),
                                         .settings = MapSettings::preview()});
    m_previewCamera = std::make_unique<StartPointPreviewMap>(*m_previewMap, *m_preview);
    // The view learns of the map with the point that made it.
    emit previewChanged();
}

QCoro::Task<std::optional<RsvpTransportPayload>> TravelPlanWizardState::ask(DialogHost &dialogs,
                                                                            TravelPlanWizardState *wizard)
{
    const QUrl view(QStringLiteral("qrc:/Lumtra/screens/events/TravelPlanSheet.qml"));
    // Reads the result once the wizard has closed; it is none unless `save` ran.
    const auto saved = [](const TravelPlanWizardState &closed) { return closed.result(); };
    co_return co_await dialogs.ask(view, wizard, &TravelPlanWizardState::finished, saved);
}

QVariantList TravelPlanWizardState::modeChoices() const
{
    QVariantList choices;
    for (const TransportMode &row : TransportMode::all())
        choices.append(
            QVariantMap{{QStringLiteral("mode"), row.mode}, {QStringLiteral("text"), row.choiceText}});
    return choices;
}

// Example: "car" with seats offered gives Mode, SeatsOffer, SeatsCount, Start, Day. "local" with
// no offers gives Mode, SleepOffer, CouchOffer, Start, Day. Any other mode gives only Mode, Start,
// Day.
QList<TravelPlanWizardState::Step> TravelPlanWizardState::steps() const
{
    QList<Step> list{Step::Mode};
    if (m_mode == carMode) {
        list.append(Step::SeatsOffer);
        if (m_offersSeats)
            list.append(Step::SeatsCount);
    } else if (m_mode == localMode) {
        list.append(Step::SleepOffer);
        if (m_offersSleepSpots)
            list.append(Step::SleepCount);
        list.append(Step::CouchOffer);
        if (m_offersCouch)
            list.append(Step::CouchCount);
    }
    list.append({Step::Start, Step::Day});
    return list;
}

int TravelPlanWizardState::startStepIndex() const
{
    // Start and Day are always the last two steps, so the start step is at size − 2 and
    // `totalSteps` equals the list size.
    return int(steps().size()) - 2;
}

TravelPlanWizardState::Step TravelPlanWizardState::currentStep() const
{
    // An index past the end, possible when an answer shortens the list, reads as the day step.
    return steps().value(m_step, Step::Day);
}

QString TravelPlanWizardState::stepKind() const
{
    switch (currentStep()) {
    case Step::Mode:
        return QStringLiteral("mode");
    case Step::SeatsOffer:
    case Step::SleepOffer:
    case Step::CouchOffer:
        return QStringLiteral("offer");
    case Step::SeatsCount:
    case Step::SleepCount:
    case Step::CouchCount:
        return QStringLiteral("counter");
    case Step::Start:
        return QStringLiteral("start");
    case Step::Day:
        break;
    }
    return QStringLiteral("day");
}

QString TravelPlanWizardState::stepTitle() const
{
    switch (currentStep()) {
    case Step::Mode:
        return QStringLiteral("Verkehrsmittel wählen");
    case Step::SeatsOffer:
        return QStringLiteral("Bietest du Sitzplätze an?");
    case Step::SeatsCount:
        return QStringLiteral("Wie viele freie Sitzplätze?");
    case Step::SleepOffer:
        return QStringLiteral("Schlafplätze anbieten?");
    case Step::SleepCount:
        return QStringLiteral("Wie viele Schlafplätze?");
    case Step::CouchOffer:
        return QStringLiteral("Saufcouch anbieten?");
    case Step::CouchCount:
        return QStringLiteral("Wie viele Saufcouch-Plätze?");
    case Step::Start:
        return QStringLiteral("Startpunkt / Ort");
    case Step::Day:
        break;
    }
    return QStringLiteral("Anreise-Tag");
}

QString TravelPlanWizardState::stepLine() const
{
    // Example: the second of five steps reads "2/5 Bietest du Sitzplätze an?".
    return QStringLiteral("%1/%2 %3").arg(m_step + 1).arg(totalSteps()).arg(stepTitle());
}

QString TravelPlanWizardState::offerYesText() const
{
    switch (currentStep()) {
    case Step::SeatsOffer:
        return QStringLiteral("Ja, ich biete Plätze an");
    case Step::SleepOffer:
        return QStringLiteral("Ja, Schlafplätze anbieten");
    case Step::CouchOffer:
        return QStringLiteral("Ja, Saufcouch anbieten");
    default:
        return {};
    }
}

bool TravelPlanWizardState::offerAnswer() const
{
    switch (currentStep()) {
    case Step::SeatsOffer:
        return m_offersSeats;
    case Step::SleepOffer:
        return m_offersSleepSpots;
    case Step::CouchOffer:
        return m_offersCouch;
    default:
        return false;
    }
}

int TravelPlanWizardState::counterValue() const
{
    switch (currentStep()) {
    case Step::SeatsCount:
        return m_carSeatsFree;
    case Step::SleepCount:
        return m_hostSleepSpots;
    case Step::CouchCount:
        return m_hostPartyCouchSpots;
    default:
        return 0;
    }
}

int TravelPlanWizardState::counterMaximum() const
{
    // Steps that have no counter also report the places maximum.
    return currentStep() == Step::SeatsCount ? maxSeats : maxPlaces;
}

// Ignored once closed. Each change restarts the timer, so one lookup runs 350 ms after the last
// keystroke.
void TravelPlanWizardState::setStartText(const QString &text)
{
    if (text == m_startText || m_closed)
        return;
    m_startText = text;
    emit startTextChanged();
    m_deps.previewTimer->start(previewDelay);
}

QString TravelPlanWizardState::startLabel() const
{
    const TransportMode *row = TransportMode::find(m_mode);
    // A mode with no row in the table falls back to the first row's label and icon.
    return (row ? row : &TransportMode::all().constFirst())->startLabel;
}

QString TravelPlanWizardState::startIcon() const
{
    const TransportMode *row = TransportMode::find(m_mode);
    return (row ? row : &TransportMode::all().constFirst())->startIcon;
}

QString TravelPlanWizardState::travelDayText() const
{
    // Always formatted with German day names, whatever the system locale is.
    return QLocale(QLocale::German, QLocale::Germany)
        .toString(m_travelDay, QStringLiteral("dddd, dd.MM.yyyy"));
}

QString TravelPlanWizardState::mainButtonText() const
{
    if (!lastStep())
        return QStringLiteral("Weiter");
    return m_editing ? QStringLiteral("Anreise speichern") : QStringLiteral("Zusage speichern");
}

// Unknown modes are ignored. The counters are kept; only the offer flags that the new mode lacks
// are cleared, and `m_step` stays where it is.
void TravelPlanWizardState::chooseMode(const QString &mode)
{
    if (m_closed || !TransportMode::find(mode))
        return;
    m_mode = mode;
    if (m_mode != carMode)
        m_offersSeats = false;
    if (m_mode != localMode) {
        m_offersSleepSpots = false;
        m_offersCouch = false;
    }
    emit choicesChanged();
}

// A changed answer reshapes `steps()`. For example, answering yes inserts the matching count step
// right after this one, so the next step goes to it.
void TravelPlanWizardState::answerOffer(bool yes)
{
    switch (currentStep()) {
    case Step::SeatsOffer:
        m_offersSeats = yes;
        break;
    case Step::SleepOffer:
        m_offersSleepSpots = yes;
        break;
    case Step::CouchOffer:
        m_offersCouch = yes;
        break;
    default:
        return;
    }
    emit choicesChanged();
}

void TravelPlanWizardState::changeCounter(int delta)
{
    int *counter = nullptr;
    switch (currentStep()) {
    case Step::SeatsCount:
        counter = &m_carSeatsFree;
        break;
    case Step::SleepCount:
        counter = &m_hostSleepSpots;
        break;
    case Step::CouchCount:
        counter = &m_hostPartyCouchSpots;
        break;
    default:
        return;
    }
    *counter = std::clamp(*counter + delta, 1, counterMaximum());
    emit choicesChanged();
}

void TravelPlanWizardState::moveTravelDay(int days)
{
    m_travelDay = m_travelDay.addDays(days);
    emit choicesChanged();
}

void TravelPlanWizardState::back()
{
    // Blocked while an advance or save waits for a lookup, so the index cannot move under it.
    if (m_step <= 0 || m_advancing)
        return;
    --m_step;
    emit choicesChanged();
}

void TravelPlanWizardState::next()
{
    // The returned task is not awaited here; it carries on by itself across its lookup.
    advance();
}

bool TravelPlanWizardState::startMissing() const
{
    // A mode that needs a start point wants at least two characters once the text is trimmed.
    return TransportMode::requiresStart(m_mode) && m_startText.trimmed().size() < 2;
}

bool TravelPlanWizardState::previewStale() const
{
    // Stale when there is no point, when a debounce is pending, when a lookup is running, or when
    // the point was found for a different text.
    return !m_preview || m_deps.previewTimer->isActive() || m_geocoding ||
           m_previewText != m_startText.trimmed();
}

QCoro::Task<> TravelPlanWizardState::advance()
{
    // Also stops repeated taps while a lookup started by an earlier tap is still pending.
    if (m_closed || m_advancing)
        co_return;
    if (lastStep()) {
        co_await save();
        co_return;
    }
    // The object can be destroyed during the await, so members are only touched after checking
    // this guard.
    QPointer<TravelPlanWizardState> self(this);
    if (currentStep() == Step::Start) {
        if (startMissing()) {
            m_deps.snackBars.show(QStringLiteral("Bitte Startpunkt eingeben."));
            co_return;
        }
        // A failed lookup does not hold the step back: the hint appears and the wizard still moves
        // on.
        if (m_startText.trimmed().size() >= 2 && previewStale()) {
            m_advancing = true;
            co_await updatePreview();
            if (!self || m_closed)
                co_return;
            m_advancing = false;
        }
    }
    // Never moves past the last step, even if the list has just shrunk.
    m_step = std::clamp(m_step + 1, 0, submitStepIndex());
    emit choicesChanged();
}

QCoro::Task<> TravelPlanWizardState::save()
{
    if (startMissing()) {
        m_deps.snackBars.show(QStringLiteral("Bitte Startpunkt eingeben."));
        co_return;
    }
    QPointer<TravelPlanWizardState> self(this);
    RsvpTransportPayload saved = plan();
    // Coordinates are attached only for a start text of two or more characters, and only when a
    // lookup found a point.
    if (saved.stationName.size() >= 2) {
        if (previewStale()) {
            m_advancing = true;
            co_await updatePreview();
            if (!self || m_closed)
                co_return;
            m_advancing = false;
        }
        if (m_preview) {
            saved.stationLat = m_preview->latitude;
            saved.stationLng = m_preview->longitude;
        }
    }
    // The result is set before `close` so that anything handling `finished` already sees it.
    m_result = std::move(saved);
    close();
}

RsvpTransportPayload TravelPlanWizardState::plan() const
{
    // Fields not set below keep the values from `defaultFor`. Seats are set only for a driver who
    // offers them; a local gets 0 for each offer declined.
    RsvpTransportPayload saved = RsvpTransportPayload::defaultFor(m_travelDay);
    saved.transportMode = m_mode;
    saved.stationName = m_startText.trimmed();
    if (m_mode == carMode && m_offersSeats)
        saved.carSeatsFree = m_carSeatsFree;
    if (m_mode == localMode) {
        saved.hostSleepSpots = m_offersSleepSpots ? m_hostSleepSpots : 0;
        saved.hostPartyCouchSpots = m_offersCouch ? m_hostPartyCouchSpots : 0;
    }
    return saved;
}

QCoro::Task<> TravelPlanWizardState::updatePreview()
{
    // Stops the debounce so a pending timeout does not start a second lookup for the same text.
    m_deps.previewTimer->stop();
    QPointer<TravelPlanWizardState> self(this);
    const QString text = m_startText.trimmed();
    // Example: typing "Ber" then "Berlin" starts lookups 1 and 2. When lookup 1 answers,
    // `m_lookup` is 2, so its answer is dropped.
    const quint64 lookup = ++m_lookup;
    // Text shorter than two characters clears the preview without geocoding. A single character
    // gets a hint; empty text gets none.
    if (text.size() < 2) {
        m_preview.reset();
        m_previewText = text;
        m_geoHint = text.size() == 1 ? QStringLiteral("Bitte Ort genauer eingeben") : QString();
        m_geocoding = false;
        emit previewChanged();
        co_return;
    }
    m_geocoding = true;
    m_geoHint.clear();
    emit previewChanged();
    const std::optional<MapPoint> point = co_await m_deps.geocode(text);
    // A superseded answer returns without clearing `m_geocoding`, so the flag stays true until the
    // newest lookup settles.
    if (!self || m_closed || lookup != m_lookup)
        co_return;
    m_geocoding = false;
    m_preview = point;
    m_previewText = text;
    m_geoHint = point ? QString() : QStringLiteral("Kein passender Ort gefunden");
    emit previewChanged();
}

void TravelPlanWizardState::close()
{
    // Runs only once. Bumping the counter drops any lookup still in flight, and `m_result` stays
    // none unless `save` set it.
    if (m_closed)
        return;
    m_closed = true;
    m_deps.previewTimer->stop();
    ++m_lookup;
    emit finished();
}
