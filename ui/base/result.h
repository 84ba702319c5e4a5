#pragma once

#include <QString>

#include <utility>

// What an operation of App that can fail gives back: its value, or a text that
// says what went wrong. It is the meaning the Bluetooth plug-in's BleResult has
// (an empty error is success), made one type for every layer of App, so that
// no caller has to remember whether "" means success or failure for the
// function at hand. Failures are values: nothing in App throws across a
// function that parses.
//
// A failure always carries a description, never an empty one: failure("")
// would read as success, so it is given a generic text instead. A Result made
// without a value (as a waiting helper makes one before the answer comes) is a
// failure until it is given one, so that it never passes for success.
template <typename T>
class [[nodiscard]] Result {
public:
    Result()
        : m_error(QStringLiteral("no result")) {}
    Result(T value)
        : m_value(std::move(value)) {} // NOLINT(google-explicit-constructor): a value is success

    static Result failure(QString error) {
        Result result;
        result.m_error = error.isEmpty() ? QStringLiteral("unknown failure") : std::move(error);
        return result;
    }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // The value; a default-constructed T after a failure.
    const T& value() const& { return m_value; }
    T&& value() && { return std::move(m_value); }
    T valueOr(T fallback) const { return ok() ? m_value : std::move(fallback); }
    // What went wrong; empty on success.
    const QString& error() const { return m_error; }

private:
    T m_value{};
    QString m_error;
};

// An operation that gives back nothing but whether it worked.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;

    static Result success() { return {}; }
    static Result failure(QString error) {
        Result result;
        result.m_error = error.isEmpty() ? QStringLiteral("unknown failure") : std::move(error);
        return result;
    }

    bool ok() const { return m_error.isEmpty(); }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return m_error; }

private:
    QString m_error;
};
