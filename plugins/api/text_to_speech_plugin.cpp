/*
 * Keeps one handler per speech event and passes the events on. The set functions store a handler,
 * replacing the one before; a backend deriving from the class calls the notify functions, and each
 * runs its handler to the end before returning. No lock guards the handlers, so setting and
 * notifying must stay on one thread.
 */
#include "plugins/api/text_to_speech_plugin.h"

#include <utility>

namespace {

// A handler may replace itself (or the others) while it runs: call a copy.
template <typename F, typename... Args>
void call(const F& handler, Args&&... args) {
    if (handler) {
        F copy = handler;
        copy(std::forward<Args>(args)...);
    }
}

} // namespace

TextToSpeechPlugin::~TextToSpeechPlugin() = default;

// Completes without suspending. The empty optional means that nothing is kept, which differs from
// a kept list without voices.
QCoro::Task<std::optional<QList<VoiceRecord>>> TextToSpeechPlugin::keptVoices() {
    co_return std::nullopt;
}

void TextToSpeechPlugin::setStartHandler(Handler handler) {
    m_start = std::move(handler);
}

void TextToSpeechPlugin::setCompletionHandler(Handler handler) {
    m_completion = std::move(handler);
}

void TextToSpeechPlugin::setPauseHandler(Handler handler) {
    m_pause = std::move(handler);
}

void TextToSpeechPlugin::setContinueHandler(Handler handler) {
    m_continue = std::move(handler);
}

void TextToSpeechPlugin::setCancelHandler(Handler handler) {
    m_cancel = std::move(handler);
}

void TextToSpeechPlugin::setErrorHandler(ErrorHandler handler) {
    m_error = std::move(handler);
}

void TextToSpeechPlugin::setProgressHandler(ProgressHandler handler) {
    m_progress = std::move(handler);
}

void TextToSpeechPlugin::notifyStart() const {
    call(m_start);
}

void TextToSpeechPlugin::notifyCompletion() const {
    call(m_completion);
}

void TextToSpeechPlugin::notifyPause() const {
    call(m_pause);
}

void TextToSpeechPlugin::notifyContinue() const {
    call(m_continue);
}

void TextToSpeechPlugin::notifyCancel() const {
    call(m_cancel);
}

void TextToSpeechPlugin::notifyError(const QString& message) const {
    call(m_error, message);
}

// The values are passed on unchecked: for the text "Hello world" a backend reports the second word
// as 6, 11 and "world".
void TextToSpeechPlugin::notifyProgress(const QString& text, int startOffset, int endOffset,
                                        const QString& word) const {
    call(m_progress, text, startOffset, endOffset, word);
}
