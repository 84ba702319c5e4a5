#pragma once

#include <QFuture>
#include <QPromise>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The one thread that talks to speech-dispatcher. Its calls block: starting
// the server takes seconds, listing voices more, and every request waits for
// the server's reply. Jobs run one at a time in the order posted, so settings
// reach the server before the text they apply to.
//
// The thread ignores SIGPIPE: libspeechd writes to the server's socket with
// write(), and a server killed mid-request would otherwise end the program.
class SpeechdWorker {
public:
    SpeechdWorker();
    // Lets the running job finish, answers the queued ones with their fallback
    // without running them, and joins the thread.
    ~SpeechdWorker();
    SpeechdWorker(const SpeechdWorker&) = delete;
    SpeechdWorker& operator=(const SpeechdWorker&) = delete;

    // Runs `job` on the thread; the future holds its result, or `fallback`
    // when the worker shut down first.
    template <typename T>
    QFuture<T> post(std::function<T()> job, T fallback) {
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        QFuture<T> future = promise->future();
        enqueue([promise, job = std::move(job), fallback = std::move(fallback)](bool run) {
            promise->addResult(run ? job() : fallback);
            promise->finish();
        });
        return future;
    }

private:
    using Job = std::function<void(bool run)>;
    void enqueue(Job job);
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_closing = false;
    std::thread m_thread;
};
