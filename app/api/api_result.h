/*
 * Carries either a call's value or its failure text, built through success or failure. ok() looks
 * only at the value, so a failure with an empty text, which several callers build, still reads as
 * failed.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

// The value of a call, or the text of its failure.
template <typename T> class ApiResult
{
public:
    static ApiResult success(T value)
    {
        ApiResult result;
        result.m_value = std::move(value);
        return result;
    }
    static ApiResult failure(QString error)
    {
        ApiResult result;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    // Unchecked: call only after ok() is true.
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const QString &error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};
