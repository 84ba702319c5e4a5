/*
 * Passes settings calls from the screens to the store behind cache.txt, holding no state, cache or
 * lock of its own. Each method is a coroutine that awaits its counterpart and returns that result
 * unchanged, so defaults, failures and logging are settled below this layer. A QCoro task starts
 * running when called, so calls made in sequence on one thread reach the store's queue in that
 * sequence, even when nobody awaits them.
 */
#include "ui/settings/shared_pre_utils.h"

#include "ui/settings/shared_pre_client_utils.h"

QCoro::Task<QString> SharedPreUtils::getAppLanguage() {
    co_return co_await SharedPreClientUtils::getAppLanguage();
}

QCoro::Task<Result<void>> SharedPreUtils::setAppLanguage(QString value) {
    // The string is taken by value because the coroutine can outlive the caller's argument while
    // the file is accessed; the move then hands this copy on.
    co_return co_await SharedPreClientUtils::setAppLanguage(std::move(value));
}

QCoro::Task<QString> SharedPreUtils::getSelectLanguage() {
    co_return co_await SharedPreClientUtils::getSelectLanguage();
}

QCoro::Task<Result<void>> SharedPreUtils::setSelectLanguage(QString value) {
    co_return co_await SharedPreClientUtils::setSelectLanguage(std::move(value));
}

// HomeLanguageSetup parses this text as LanguageSelection JSON and treats an empty string as no
// choice made.
QCoro::Task<QString> SharedPreUtils::getScanLanguage() {
    co_return co_await SharedPreClientUtils::getScanLanguage();
}

QCoro::Task<Result<void>> SharedPreUtils::setScanLanguage(QString value) {
    co_return co_await SharedPreClientUtils::setScanLanguage(std::move(value));
}

QCoro::Task<QString> SharedPreUtils::getSynthesisLanguage() {
    co_return co_await SharedPreClientUtils::getSynthesisLanguage();
}

// HomeLanguageSetup passes a temporary here and drops the task, which works because the coroutine
// owns its value and runs on.
QCoro::Task<Result<void>> SharedPreUtils::setSynthesisLanguage(QString value) {
    co_return co_await SharedPreClientUtils::setSynthesisLanguage(std::move(value));
}

QCoro::Task<double> SharedPreUtils::getPlaySpeed() {
    co_return co_await SharedPreClientUtils::getPlaySpeed();
}

// No range check happens here; the number goes on as given.
QCoro::Task<Result<void>> SharedPreUtils::setPlaySpeed(double value) {
    co_return co_await SharedPreClientUtils::setPlaySpeed(value);
}

QCoro::Task<bool> SharedPreUtils::getTypeIntoWindows() {
    co_return co_await SharedPreClientUtils::getTypeIntoWindows();
}

QCoro::Task<Result<void>> SharedPreUtils::setTypeIntoWindows(bool value) {
    co_return co_await SharedPreClientUtils::setTypeIntoWindows(value);
}

QCoro::Task<QString> SharedPreUtils::getTypeAfterLine() {
    co_return co_await SharedPreClientUtils::getTypeAfterLine();
}

// The text is not checked here against the three accepted words.
QCoro::Task<Result<void>> SharedPreUtils::setTypeAfterLine(QString value) {
    co_return co_await SharedPreClientUtils::setTypeAfterLine(std::move(value));
}

QCoro::Task<bool> SharedPreUtils::getLinePerScan() {
    co_return co_await SharedPreClientUtils::getLinePerScan();
}

QCoro::Task<Result<void>> SharedPreUtils::setLinePerScan(bool value) {
    co_return co_await SharedPreClientUtils::setLinePerScan(value);
}

QCoro::Task<bool> SharedPreUtils::getSpellCheck() {
    co_return co_await SharedPreClientUtils::getSpellCheck();
}

QCoro::Task<Result<void>> SharedPreUtils::setSpellCheck(bool value) {
    co_return co_await SharedPreClientUtils::setSpellCheck(value);
}

// LineSpeaker ignores this answer if the user flips the switch before it arrives.
QCoro::Task<bool> SharedPreUtils::getSpeakEachLine() {
    co_return co_await SharedPreClientUtils::getSpeakEachLine();
}

QCoro::Task<Result<void>> SharedPreUtils::setSpeakEachLine(bool value) {
    co_return co_await SharedPreClientUtils::setSpeakEachLine(value);
}

QCoro::Task<ReadingDisplay> SharedPreUtils::getReadingDisplay() {
    co_return co_await SharedPreClientUtils::getReadingDisplay();
}

QCoro::Task<Result<void>> SharedPreUtils::setReadingDisplay(ReadingDisplay value) {
    co_return co_await SharedPreClientUtils::setReadingDisplay(std::move(value));
}
