/*
 * Runs queued jobs in turn on a single thread, guarding the queue with a mutex. Each job is called
 * once, with true on the thread or false on closing, so post() leaves no future unanswered.
 */
#include "plugins/speechd/speechd_worker.h"

#include <csignal>
#include <pthread.h>

SpeechdWorker::SpeechdWorker()
    : m_thread([this] { loop(); }) {}

SpeechdWorker::~SpeechdWorker() {
    std::deque<Job> left;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        left.swap(m_jobs);
    }
    m_wake.notify_all();
    m_thread.join();
    for (Job& job : left) {
        job(false);
    }
}

void SpeechdWorker::enqueue(Job job) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_closing) {
            m_jobs.push_back(std::move(job));
            job = nullptr;
        }
    }
    if (job) {
        // Called after the lock is released, since finishing a future can run code that posts
        // again.
        job(false);
        return;
    }
    m_wake.notify_one();
}

void SpeechdWorker::loop() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask covers this thread alone.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_jobs.empty(); });
            if (m_closing) {
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job(true);
    }
}
