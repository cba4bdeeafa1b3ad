#pragma once

#include "models/chat_user.h"
#include "screens/radio/streamer_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <functional>
#include <memory>
#include <optional>

class ChatService;
class DialogHost;
class OneShotTimer;
class Router;
class SnackBarHost;

// The administrators' list of streamers and the member account linked to each: a link is made
// through the user search sheet and removed after a confirmation.
class AdminStreamersScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(StreamerListModel *streamers READ streamers CONSTANT)

public:
    static constexpr std::chrono::milliseconds snackDuration{3000};

    struct Dependencies
    {
        Router &router;
        DialogHost &dialogs;
        SnackBarHost &snackBars;
        ChatService &chat;
        // The user search sheet's typing pause.
        std::function<std::unique_ptr<OneShotTimer>()> makeTimer;
    };

    // Loads the list at once.
    explicit AdminStreamersScreenState(Dependencies dependencies, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    StreamerListModel *streamers() { return &m_streamers; }

    Q_INVOKABLE void load();
    // "User zuweisen": the user search sheet, then the link to the member chosen.
    Q_INVOKABLE void link(int row);
    // "Verknüpfung lösen": after a confirmation.
    Q_INVOKABLE void unlink(int row);
    Q_INVOKABLE void back();

signals:
    void loadingChanged();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> linkStreamer(StreamerInfo streamer);
    QCoro::Task<> unlinkStreamer(StreamerInfo streamer);
    // Shows the user search sheet; the member chosen, or none when it was dismissed.
    QCoro::Task<std::optional<ChatUser>> pickUser();
    void setLoading(bool loading);

    Dependencies m_deps;
    StreamerListModel m_streamers;
    bool m_loading = true;
};
