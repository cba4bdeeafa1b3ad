/*
 * Holds the sign-in page's state as a value type that QML sees as a gadget. Updates are made
 * through copyWith, which returns a changed copy and leaves this one as it is.
 */
#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

// State of the password sign-in page.
struct AuthState
{
    // Optional fields reach QML through the *Text getters, which turn a missing value into an
    // empty string.
    Q_GADGET
    Q_PROPERTY(bool isLoggedIn MEMBER isLoggedIn)
    Q_PROPERTY(QString username READ usernameText)
    Q_PROPERTY(QString role READ roleText)
    Q_PROPERTY(bool isLoading MEMBER isLoading)
    Q_PROPERTY(QString error READ errorText)
public:
    bool isLoggedIn = false;
    std::optional<QString> username;
    std::optional<QString> role;
    bool isLoading = false;
    std::optional<QString> error;

    struct Changes
    {
        std::optional<QString> error;
        std::optional<bool> isLoading;
        std::optional<bool> isLoggedIn;
        std::optional<QString> role;
        std::optional<QString> username;
    };

    // Given values replace the old ones, missing ones stay, except `error`, which is cleared
    // unless given.
    AuthState copyWith(const Changes &changes) const
    {
        AuthState next = *this;
        // The error is copied unconditionally, so any update without an error clears the one
        // shown, for example setting isLoading to true.
        next.error = changes.error;
        if (changes.isLoading)
            next.isLoading = *changes.isLoading;
        if (changes.isLoggedIn)
            next.isLoggedIn = *changes.isLoggedIn;
        // A role or username can be set here but never cleared, since an empty optional means no
        // change.
        if (changes.role)
            next.role = changes.role;
        if (changes.username)
            next.username = changes.username;
        return next;
    }

    QString usernameText() const { return username.value_or(QString()); }
    QString roleText() const { return role.value_or(QString()); }
    QString errorText() const { return error.value_or(QString()); }

    bool operator==(const AuthState &) const = default;
};

Q_DECLARE_METATYPE(AuthState)
