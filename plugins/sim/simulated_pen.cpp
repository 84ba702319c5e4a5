/*
 * Acts as a BLE central and as the pen at its other end, without any radio. Callbacks are called
 * from work queued with post(), never inside the call that caused them, so work checks the state
 * again when it runs. An awaited request is entered in m_waiting by wait(); the answer, a time-out
 * and the destructor compete for it, and whoever gets true from finish() may answer. Link state
 * lives in m_connected, m_subscribed and m_connectPending, and dropping the link also ends the
 * subscription.
 */
#include "plugins/sim/simulated_pen.h"

#include "runtime/completer.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>

namespace {

// frameChunks() sends each marker as a chunk of its own, so a frame's bounds do not depend on the
// chunk sizes.
const QByteArray kStartMarker = QByteArrayLiteral("[START]");
const QByteArray kEndMarker = QByteArrayLiteral("[END]");

} // namespace

SimulatedPen::SimulatedPen()
    : m_loop(std::make_unique<QObject>()) {}

SimulatedPen::~SimulatedPen() {
    // Cleared first, so that coroutines resumed below cannot cause calls to listeners while the
    // pen is going away.
    m_onAvailability = {};
    m_onScanResult = {};
    m_onConnectionChange = {};
    m_onValueChange = {};
    // Answering may resume a coroutine that asks for more: keep going until nothing waits.
    while (!m_waiting.empty()) {
        const quint64 id = m_waiting.begin()->first;
        // Copied because finish() erases the entry that holds it. Erasing comes before the call,
        // so each round removes one wait even if the resumed coroutine adds another.
        auto fail = m_waiting.begin()->second.fail;
        finish(id);
        fail(QStringLiteral("simulated pen removed"));
    }
}

// ---- set-up -------------------------------------------------------------------

void SimulatedPen::setPoweredOn(bool on) {
    m_poweredOn = on;
    // The link ends without an error text. m_connectPending is left as it is, so a connect() made
    // earlier can still complete once the pen is back.
    if (!reachable()) {
        dropLink(QString());
        updateAdvertising();
        return;
    }
    if (m_connectPending) {
        completeConnect();
    }
    advertise();
    updateAdvertising();
}

void SimulatedPen::setInRange(bool inRange) {
    m_inRange = inRange;
    // Goes through setPoweredOn() with the power unchanged, so that coming into range and
    // switching on have the same effects.
    setPoweredOn(m_poweredOn);
}

void SimulatedPen::setAdapterState(BleAvailability state) {
    if (state == m_adapter) {
        return;
    }
    m_adapter = state;
    // Heard only by a listener that was there when it changed; a later one hears the state it finds.
    const quint64 listener = m_availabilityListener;
    post([this, state, listener] {
        if (m_onAvailability && listener == m_availabilityListener) {
            m_onAvailability(state);
        }
    });
    if (state != BleAvailability::PoweredOn) {
        // A switched-off adapter loses its links, its waiting requests and its scan.
        dropLink(QStringLiteral("adapter switched off"));
        // Unlike a pen out of reach, a switched-off adapter forgets the connection request; the
        // program has to ask again.
        m_connectPending = false;
        m_scanning = false;
        updateAdvertising();
    }
}

void SimulatedPen::setAlreadyConnected(bool connected) {
    if (connected) {
        if (reachable()) {
            // Set without a callback: the central finds this link only by asking connectionState()
            // or by calling connect().
            m_connected = true;
        }
    } else {
        dropLink(QString());
    }
}

void SimulatedPen::setAdvertisingInterval(std::chrono::milliseconds interval) {
    // Takes effect at once, also during a scan; an interval of zero ends the repetition.
    m_advertisingInterval = interval;
    updateAdvertising();
}

bool SimulatedPen::advertise() {
    // The return value says that the current scan matches the pen, not that a result was
    // delivered: the scan may stop before the queued report runs.
    if (!scanSees()) {
        return false;
    }
    const BleDevice device{m_deviceId, m_name, m_paired};
    post([this, device] {
        // A result that arrives after the scan stopped is not reported.
        if (m_scanning && m_onScanResult) {
            m_onScanResult(device);
        }
    });
    return true;
}

void SimulatedPen::failNextWrites(int count, const QString& error) {
    // Used up only by writes that pass the other checks of writeWithResponse(). With a count of 2,
    // the next two such writes fail and the third is recorded.
    m_failWrites = count;
    m_failWriteError = error;
}

void SimulatedPen::expireHungOperations() {
    // The ids are collected first because failing a wait may resume a coroutine that changes
    // m_waiting, which could invalidate the iterator. Each id is looked up again for the same
    // reason.
    QList<quint64> hung;
    for (const auto& [id, waiting] : m_waiting) {
        // Only waits armed with a time-out have a timer; those about to be answered from the event
        // loop are left alone.
        if (waiting.timer) {
            hung.append(id);
        }
    }
    for (quint64 id : hung) {
        auto found = m_waiting.find(id);
        if (found == m_waiting.end()) {
            continue;
        }
        auto fail = found->second.fail;
        finish(id);
        fail(QString::fromLatin1(kTimeoutError));
    }
}

void SimulatedPen::acknowledgeHungWrites() {
    QList<quint64> hung;
    for (const auto& [id, waiting] : m_waiting) {
        // Set only for writes made while m_hangWrites was on. They now succeed and are recorded,
        // and finish() gets rid of their time-out.
        if (waiting.acknowledge) {
            hung.append(id);
        }
    }
    for (quint64 id : hung) {
        auto found = m_waiting.find(id);
        if (found == m_waiting.end()) {
            continue;
        }
        auto acknowledge = found->second.acknowledge;
        finish(id);
        acknowledge();
    }
}

void SimulatedPen::reportConnectionChange(const QString& deviceId, bool connected, const QString& error) {
    // Changes no link state and takes the device id as given, so a report can contradict what
    // connectionState() says.
    post([this, deviceId, connected, error] {
        if (m_onConnectionChange) {
            m_onConnectionChange(deviceId, connected, error);
        }
    });
}

// ---- text -----------------------------------------------------------------------

QList<QByteArray> SimulatedPen::frameChunks(const QByteArray& text) {
    QList<QByteArray> chunks{kStartMarker};
    for (qsizetype offset = 0; offset < text.size();) {
        int size = 0;
        // With sizes 4 and 3, ten bytes are cut into 4, 3 and 3, the last being what is left. The
        // position in the list carries over to the next frame, and a size below 1 counts as 1 so
        // that the loop moves on.
        if (!m_chunkSizes.isEmpty()) {
            size = std::clamp(m_chunkSizes.at(m_nextChunkSize++ % m_chunkSizes.size()), 1, kMaxChunk);
        } else {
            // The upper end is excluded, hence the + 1.
            size = static_cast<int>(m_random.bounded(1, kMaxChunk + 1));
        }
        chunks.append(text.mid(offset, size));
        offset += size;
    }
    chunks.append(kEndMarker);
    return chunks;
}

bool SimulatedPen::sendFrameBytes(const QByteArray& text) {
    if (!m_connected || !m_subscribed) {
        return false;
    }
    const QList<QByteArray> chunks = frameChunks(text);
    // Shared by the frame's queued chunks to count those that reached the listener.
    auto delivered = std::make_shared<int>(0);
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        const bool last = i == chunks.size() - 1;
        const QByteArray chunk = chunks.at(i);
        const int total = static_cast<int>(chunks.size());
        post([this, chunk, last, delivered, total, text] {
            // The link may end between two chunks; the remaining ones are then lost, as is the
            // frame's place in m_deliveredFrames.
            if (!m_connected || !m_subscribed || !m_onValueChange) {
                return;
            }
            ++*delivered;
            // The last chunk alone proves nothing: if one of five was lost before a quick
            // reconnection, the count is 4 and the frame is not recorded.
            if (last && *delivered == total) {
                m_deliveredFrames.append(text);
            }
            m_onValueChange(m_deviceId, QString::fromLatin1(kCharacteristicId), chunk);
        });
    }
    return true;
}

bool SimulatedPen::notify(const QByteArray& chunk) {
    return deliver(chunk);
}

bool SimulatedPen::deliver(const QByteArray& chunk) {
    // Checked here for the caller's answer and again in the queued work, since the link can end in
    // between.
    if (!m_connected || !m_subscribed) {
        return false;
    }
    post([this, chunk] {
        if (m_connected && m_subscribed && m_onValueChange) {
            m_onValueChange(m_deviceId, QString::fromLatin1(kCharacteristicId), chunk);
        }
    });
    return true;
}

void SimulatedPen::notifyRaw(const QString& deviceId, const QString& characteristicId,
                             const QByteArray& value) {
    // Skips the checks of link and subscription, so values from a foreign device or characteristic
    // can be reported.
    post([this, deviceId, characteristicId, value] {
        if (m_onValueChange) {
            m_onValueChange(deviceId, characteristicId, value);
        }
    });
}

QList<QByteArray> SimulatedPen::writtenValues() const {
    QList<QByteArray> values;
    for (const Write& write : m_writes) {
        values.append(write.value);
    }
    return values;
}

// ---- BleCentralPlugin -------------------------------------------------------------

void SimulatedPen::setAvailabilityCallback(AvailabilityCallback callback) {
    m_onAvailability = std::move(callback);
    // Makes announcements queued for an earlier listener stale. Without the number, a new listener
    // could hear a change from before its time as well as the current state.
    const quint64 listener = ++m_availabilityListener;
    if (!m_onAvailability) {
        return;
    }
    // The new listener hears the current state once, from the event loop.
    const BleAvailability state = m_adapter;
    post([this, state, listener] {
        if (m_onAvailability && listener == m_availabilityListener) {
            m_onAvailability(state);
        }
    });
}

void SimulatedPen::setScanResultCallback(ScanResultCallback callback) {
    m_onScanResult = std::move(callback);
}

void SimulatedPen::setConnectionChangeCallback(ConnectionChangeCallback callback) {
    m_onConnectionChange = std::move(callback);
}

void SimulatedPen::setValueChangeCallback(ValueChangeCallback callback) {
    m_onValueChange = std::move(callback);
}

QCoro::Task<BleAvailability> SimulatedPen::availability() {
    runtime::Completer<BleAvailability> done;
    // Unknown is the answer only if the pen is destroyed first; otherwise the adapter's state is
    // read when the queued work runs.
    const quint64 id =
        wait([done](const QString&) mutable { done.complete(BleAvailability::Unknown); }, false);
    post([this, id, done]() mutable {
        if (finish(id)) {
            done.complete(m_adapter);
        }
    });
    co_return co_await done;
}

void SimulatedPen::startScan(const BleScanFilter& filter) {
    ++m_scanStarts;
    m_lastFilter = filter;
    // A scan started while the adapter is off does not begin by itself later; startScan() has to
    // be called again.
    m_scanning = m_adapter == BleAvailability::PoweredOn;
    advertise();
    updateAdvertising();
}

void SimulatedPen::stopScan() {
    ++m_scanStops;
    m_scanning = false;
    updateAdvertising();
}

QCoro::Task<BleResult<BleConnectionState>> SimulatedPen::connectionState(const QString& deviceId) {
    using Result = BleResult<BleConnectionState>;
    runtime::Completer<Result> done;
    const quint64 id = wait(
        [done](const QString& error) mutable {
            done.complete(Result{BleConnectionState::Disconnected, error});
        },
        false);
    post([this, id, done, deviceId]() mutable {
        // False when the wait was already ended, as by the destructor; completing it here would
        // answer twice.
        if (!finish(id)) {
            return;
        }
        if (!m_connectionStateError.isEmpty()) {
            done.complete(Result{BleConnectionState::Disconnected, m_connectionStateError});
            return;
        }
        BleConnectionState state = BleConnectionState::Disconnected;
        if (deviceId == m_deviceId) {
            if (m_connected) {
                state = BleConnectionState::Connected;
            } else if (m_connectPending) {
                // Covers both a pen out of reach and one whose answer to connect() is still
                // queued.
                state = BleConnectionState::Connecting;
            }
        }
        done.complete(Result{state, QString()});
    });
    co_return co_await done;
}

void SimulatedPen::connect(const QString& deviceId) {
    ++m_connectRequests;
    if (deviceId != m_deviceId || m_adapter != BleAvailability::PoweredOn) {
        return; // nobody answers: the request waits for nothing, as a real stack's would
    }
    if (!m_refuseConnections.isEmpty()) {
        const QString error = m_refuseConnections;
        post([this, deviceId, error] {
            if (m_onConnectionChange) {
                m_onConnectionChange(deviceId, false, error);
            }
        });
        return;
    }
    // An existing link is reported once more and keeps its subscription.
    if (m_connected) {
        post([this, deviceId] {
            if (m_onConnectionChange) {
                m_onConnectionChange(deviceId, true, QString());
            }
        });
        return;
    }
    if (reachable()) {
        completeConnect();
    } else {
        m_connectPending = true; // completes when the pen comes back into reach
    }
}

QCoro::Task<BleResult<QList<BleService>>> SimulatedPen::discoverServices(const QString& deviceId) {
    using Result = BleResult<QList<BleService>>;
    ++m_discoveries;
    runtime::Completer<Result> done;
    // Read once, so that the time-out and the missing answer below agree even if the setting
    // changes meanwhile. A hanging discovery ends by its timer, expireHungOperations() or the
    // destructor.
    const bool hang = m_hangDiscovery;
    const quint64 id = wait([done](const QString& error) mutable { done.complete(Result{{}, error}); }, hang);
    if (!hang) {
        post([this, id, done, deviceId]() mutable {
            if (!finish(id)) {
                return;
            }
            if (!m_discoveryError.isEmpty()) {
                done.complete(Result{{}, m_discoveryError});
                return;
            }
            // Judged when the answer is due, so a link lost since the call gives an error instead
            // of services.
            if (deviceId != m_deviceId || !m_connected) {
                done.complete(Result{{}, QStringLiteral("device not connected")});
                return;
            }
            QList<BleService> services;
            services.append(
                BleService{QStringLiteral("00001800-0000-1000-8000-00805f9b34fb"),
                           {BleCharacteristic{QStringLiteral("00002a00-0000-1000-8000-00805f9b34fb")},
                            BleCharacteristic{QStringLiteral("00002a01-0000-1000-8000-00805f9b34fb")}}});
            if (m_hasService) {
                BleService pen{QString::fromLatin1(kServiceId), {}};
                // Without the characteristic the service is still listed with its other one, so a
                // caller can meet a service that lacks what it needs.
                if (m_hasCharacteristic) {
                    pen.characteristics.append(BleCharacteristic{QString::fromLatin1(kCharacteristicId)});
                }
                pen.characteristics.append(
                    BleCharacteristic{QStringLiteral("0000fff9-0000-1000-8000-00805f9b34fb")});
                services.append(pen);
            }
            services.append(
                BleService{QStringLiteral("0000180a-0000-1000-8000-00805f9b34fb"),
                           {BleCharacteristic{QStringLiteral("00002a29-0000-1000-8000-00805f9b34fb")}}});
            done.complete(Result{services, QString()});
        });
    }
    co_return co_await done;
}

void SimulatedPen::setNotificationMode(const QString& deviceId, const QString& serviceId,
                                       const QString& characteristicId, BleNotificationMode mode) {
    // Recorded at the call, whether or not the request takes effect.
    m_notificationRequests.append(NotificationRequest{deviceId, serviceId, characteristicId, mode});
    post([this, deviceId, serviceId, characteristicId, mode] {
        // A request that does not fit the link or the ids changes nothing and reports nothing. One
        // that fits subscribes for Notify and unsubscribes for other modes.
        if (m_connected && deviceId == m_deviceId && m_hasService && m_hasCharacteristic &&
            serviceId == QLatin1String(kServiceId) && characteristicId == QLatin1String(kCharacteristicId)) {
            m_subscribed = mode == BleNotificationMode::Notify;
        }
    });
}

void SimulatedPen::disconnect(const QString& deviceId) {
    ++m_disconnectRequests;
    if (deviceId != m_deviceId) {
        return;
    }
    // Also stops a connection whose completion is already queued, because completeConnect() tests
    // this flag again. dropLink() then reports an end only if there was a link.
    m_connectPending = false;
    dropLink(QString());
}

QCoro::Task<BleStatus> SimulatedPen::writeWithResponse(const QString& deviceId, const QString& serviceId,
                                                       const QString& characteristicId,
                                                       const QByteArray& value) {
    runtime::Completer<BleStatus> done;
    const bool hang = m_hangWrites;
    const quint64 id = wait([done](const QString& error) mutable { done.complete(BleStatus{error}); }, hang);
    if (hang) {
        // The entry still exists here: its timer can fire only from the event loop, which has not
        // run since wait().
        m_waiting[id].acknowledge = [this, done, deviceId, serviceId, characteristicId, value]() mutable {
            m_writes.append(Write{deviceId, serviceId, characteristicId, value});
            done.complete(BleStatus{});
        };
    } else {
        post([this, id, done, deviceId, serviceId, characteristicId, value]() mutable {
            if (!finish(id)) {
                return;
            }
            QString error;
            // The first failed check names the error, so a wrong service id on a lost link reads
            // as "device not connected".
            if (!m_connected || deviceId != m_deviceId) {
                error = QStringLiteral("device not connected");
            } else if (!m_hasService || serviceId != QLatin1String(kServiceId)) {
                error = QStringLiteral("service not found");
            } else if (!m_hasCharacteristic || characteristicId != QLatin1String(kCharacteristicId)) {
                error = QStringLiteral("characteristic not found");
            } else if (value.size() > kMaxChunk) {
                error = QStringLiteral("invalid value length");
            } else if (m_failWrites > 0) {
                --m_failWrites;
                error = m_failWriteError;
            }
            if (error.isEmpty()) {
                m_writes.append(Write{deviceId, serviceId, characteristicId, value});
            } else {
                ++m_failedWrites;
            }
            done.complete(BleStatus{error});
        });
    }
    co_return co_await done;
}

// ---- inner working ---------------------------------------------------------------

bool SimulatedPen::scanSees() const {
    if (!m_scanning || !reachable()) {
        return false;
    }
    // Each kind of filter that is set must match, but one fitting entry within it is enough.
    // Services are compared without regard to case, name prefixes exactly.
    if (!m_lastFilter.services.isEmpty()) {
        const bool advertised = std::any_of(
            m_lastFilter.services.cbegin(), m_lastFilter.services.cend(), [this](const QString& service) {
                return m_advertisedServices.contains(service, Qt::CaseInsensitive);
            });
        if (!advertised) {
            return false;
        }
    }
    if (!m_lastFilter.manufacturerData.isEmpty()) {
        return false; // the pen advertises no manufacturer data
    }
    if (!m_lastFilter.namePrefixes.isEmpty()) {
        // A pen without a name counts as having an empty one, which no prefix with text in it
        // matches.
        const QString name = m_name.value_or(QString());
        return std::any_of(m_lastFilter.namePrefixes.cbegin(), m_lastFilter.namePrefixes.cend(),
                           [&name](const QString& prefix) { return name.startsWith(prefix); });
    }
    return true;
}

void SimulatedPen::post(std::function<void()> work) {
    ++m_inFlight;
    // Work queued to one object runs in the order it was posted, which keeps a frame's chunks in
    // sequence. Destroying m_loop discards what is left, so the captured pointer is not used
    // afterwards.
    QMetaObject::invokeMethod(
        m_loop.get(),
        [this, work = std::move(work)] {
            // Counted down before the work runs, so the work sees only what else is queued,
            // including what it posts itself.
            --m_inFlight;
            work();
        },
        Qt::QueuedConnection);
}

void SimulatedPen::dropLink(const QString& error) {
    // Keeps the end of one link from being reported twice.
    if (!m_connected) {
        return;
    }
    // The state changes at once and the listener hears of it later, so requests made in between
    // already find the link gone.
    m_connected = false;
    m_subscribed = false;
    const QString id = m_deviceId;
    post([this, id, error] {
        if (m_onConnectionChange) {
            m_onConnectionChange(id, false, error);
        }
    });
}

void SimulatedPen::completeConnect() {
    // Connecting until the pen answers, from the event loop; it may be gone by then.
    m_connectPending = true;
    post([this] {
        // Two calls may queue this twice; the second run finds the request settled and does not
        // report the link again.
        if (!m_connectPending || !reachable() || m_connected) {
            return;
        }
        m_connectPending = false;
        m_connected = true;
        // A new link starts without notifications; the central has to ask for them again.
        m_subscribed = false;
        if (m_onConnectionChange) {
            m_onConnectionChange(m_deviceId, true, QString());
        }
    });
}

void SimulatedPen::updateAdvertising() {
    // The pen's reach is not considered: the timer runs on through an absence, and advertise()
    // checks at each tick whether the scan sees the pen.
    const bool repeat = m_advertisingInterval.count() > 0 && m_scanning;
    if (!repeat) {
        if (m_advertiser) {
            m_advertiser->stop();
        }
        return;
    }
    if (!m_advertiser) {
        m_advertiser = new QTimer(m_loop.get());
        QObject::connect(m_advertiser, &QTimer::timeout, m_loop.get(), [this] { advertise(); });
    }
    m_advertiser->setInterval(m_advertisingInterval);
    if (!m_advertiser->isActive()) {
        m_advertiser->start();
    }
}

quint64 SimulatedPen::wait(std::function<void(const QString&)> fail, bool armTimeout) {
    const quint64 id = m_nextWait++;
    Waiting waiting{std::move(fail), nullptr, {}};
    if (armTimeout) {
        auto* timer = new QTimer(m_loop.get());
        timer->setSingleShot(true);
        timer->setInterval(m_operationTimeout);
        // Holds the id rather than the entry, which may be gone by the time this runs.
        QObject::connect(timer, &QTimer::timeout, m_loop.get(), [this, id] {
            auto found = m_waiting.find(id);
            if (found == m_waiting.end()) {
                return;
            }
            auto fail = found->second.fail;
            finish(id);
            fail(QString::fromLatin1(kTimeoutError));
        });
        timer->start();
        waiting.timer = timer;
    }
    // Entered after the timer has started, which is early enough because time-outs come from the
    // event loop.
    m_waiting.emplace(id, std::move(waiting));
    return id;
}

// Returns true once per id and so decides who may answer the request; a caller that gets false
// must leave it alone.
bool SimulatedPen::finish(quint64 id) {
    auto found = m_waiting.find(id);
    if (found == m_waiting.end()) {
        return false;
    }
    if (found->second.timer) {
        // Not deleted directly, because finish() can be called from this timer's own time-out
        // handler.
        found->second.timer->deleteLater();
    }
    m_waiting.erase(found);
    return true;
}
