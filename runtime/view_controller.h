#pragma once

#include "runtime/engine.h"
#include "runtime/runtime_export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace runtime {

// What the host puts into its window: creates an engine, loads App into it and
// presents App's root view in view(). It is also the registry the host
// registers its plug-ins with.
class RUNTIME_EXPORT ViewController : public QObject {
    Q_OBJECT
public:
    // Loads App from the folder of the running program.
    explicit ViewController(QObject* parent = nullptr);
    // Loads App from `appLibraryPath`; an empty path starts no App (the view stays empty).
    ViewController(const QString& appLibraryPath, QObject* parent);
    ~ViewController() override;

    // App beside the program, or in the private library folder of an installed program.
    static QString defaultAppLibraryPath();

    Engine& engine() { return *m_engine; }
    Messenger& messenger() { return m_engine->messenger(); }
    PluginRegistrar registrarFor(const QString& key) { return m_engine->registry().registrarFor(key); }

    // The container that holds App's root view; the caller takes ownership (a window does).
    QWidget* view() const { return m_view; }
    // Empty when App loaded; the reason otherwise (also shown in the view).
    QString loadError() const { return m_loadError; }

private:
    void showRootView(QWidget* rootView);

    QPointer<QWidget> m_view;
    Engine* m_engine;
    QString m_loadError;
};

} // namespace runtime
