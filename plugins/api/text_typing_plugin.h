#pragma once

#include "plugins/api/plugin_api_export.h"
#include "runtime/plugin.h"

#include <QString>

#include <stop_token>

#ifndef Q_MOC_RUN // moc cannot parse the C++20 library headers QCoro pulls in
#include <QCoroTask>
#endif

// Whether this desktop lets the program type into the window the user works in, and if not, why.
enum class TypingAvailability {
    Ready,           // lines can be typed
    NoMethod,        // the desktop offers no way to type into other windows (no display, no portal...)
    Refused,         // the user refused the desktop's permission (the portal's consent dialog)
    NeedsPermission, // a permission must be granted in the system's settings first (macOS accessibility)
};

struct TypingReadiness {
    TypingAvailability availability = TypingAvailability::NoMethod;
    // For the log, in English: what was tried and what answered.
    QString detail;
    bool ready() const { return availability == TypingAvailability::Ready; }
};

// How one text's typing ended.
enum class TypingStatus {
    Typed,       // every character was sent
    OwnWindow,   // the focused window is the program's own: nothing was typed
    Unsupported, // some characters cannot be typed by this method on this desktop: nothing was typed
    Failed,      // the method failed: `typed` units of the text were sent before it did
    Unavailable, // the method is gone (the session was closed, the display went away): nothing was typed
    Stopped,     // the stop token was triggered: `typed` units were sent
};

struct TypingOutcome {
    TypingStatus status = TypingStatus::Typed;
    // How much of the text was sent, in UTF-16 units (QString's), never inside a surrogate pair.
    qsizetype typed = 0;
    // For the log, in English.
    QString detail;
};

// Types text into the window that has the keyboard focus, as if the user had typed it, without
// moving the focus. One backend per kind of desktop (X11 through XTest, wlroots' virtual keyboard,
// the desktop portal, macOS CGEvent, Windows SendInput); the host registers the one that fits.
//
// Threads: prepare() runs on the UI thread (it may wait for the user's consent without blocking
// it); type() runs on a worker thread of App's, one call at a time, and blocks until the text was
// sent; release() may come from either. A backend guards its own state against these overlapping.
class PLUGIN_API_EXPORT TextTypingPlugin : public runtime::Plugin {
public:
    ~TextTypingPlugin() override;

    // A short name of the method for the log and the user ("X11 (XTest)").
    virtual QString methodName() const = 0;
    // Makes typing possible: connects to the display, asks the desktop's consent (once per
    // session), checks a permission. Asking again after a refusal asks the user again.
    virtual QCoro::Task<TypingReadiness> prepare() = 0;
    // Types `text` whole into the focused window. A line feed is the Enter key. The backend types
    // only characters it can send exactly: when some cannot be, it types nothing and answers
    // Unsupported. `stop` ends the typing early (Stopped).
    virtual TypingOutcome type(const QString& text, std::stop_token stop) = 0;
    // Ends what prepare() opened (the desktop's session); prepare() is needed before the next type().
    virtual void release() = 0;
};
