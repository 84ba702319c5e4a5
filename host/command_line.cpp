/*
 * Turns the program's arguments into a CommandLine value and leaves printing and exiting to
 * main(). parse() declares the options, lets Qt split the arguments, then tests the outcomes in a
 * fixed order: parse error, stray argument, help, version, normal start. Each early return leaves
 * run false; only the last path sets it. No application object is needed, since main() calls this
 * before it creates one.
 */
#include "host/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The options QGuiApplication and QApplication take for themselves; known here only so that
// they are not called unknown. Hidden from --help: they are Qt's, documented by Qt.
void addQtOptions(QCommandLineParser& parser) {
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                             "qwindowicon", "qwindowtitle", "display", "geometry", "title", "name", "session",
                             "style", "stylesheet", "qmljsdebugger", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        // widgetcount is a plain flag. The others get a value name, which makes the parser take
        // the next argument with them: in "-platform offscreen" the second word would otherwise
        // count as a positional argument and be refused below.
        if (QLatin1String(name) != QLatin1String("widgetcount")) {
            option.setValueName(QStringLiteral("value"));
        }
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "nograb", "dograb", "sync"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

} // namespace

CommandLine CommandLine::parse(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Desktop companion of the ORBIWand scanning pen: gathers the lines the pen scans, reads "
        "them aloud and exports them."));
    // Qt's options start with one dash: -platform offscreen.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption simulated(
        QStringLiteral("simulated-pen"),
        QStringLiteral(
            "Use a simulated pen that sends a sample text, instead of Bluetooth (to try the program "
            "without a pen)."));
    parser.addOption(simulated);
    addQtOptions(parser);

    CommandLine line;
    const QString program =
        arguments.isEmpty() ? QStringLiteral("quillhub") : QFileInfo(arguments.first()).fileName();
    // parse() reports failure to the caller, where process() would print and end the program
    // itself. Errors are tested before help, so --help beside a mistyped option gives exit code 2.
    if (!parser.parse(arguments)) {
        line.exitCode = kUsageError;
        line.error =
            QStringLiteral("%1: %2\nTry '%1 --help' for the options.\n").arg(program, parser.errorText());
        return line;
    }
    if (!parser.positionalArguments().isEmpty()) {
        line.exitCode = kUsageError;
        line.error = QStringLiteral("%1: unexpected argument '%2'\nTry '%1 --help' for the options.\n")
                         .arg(program, parser.positionalArguments().first());
        return line;
    }
    if (parser.isSet(help)) {
        // Without an application object Qt cannot name the program in the usage line.
        line.output = parser.helpText().replace(QStringLiteral("<executable_name>"), program);
        // With an application object, Qt puts the first argument, often a full path, into the
        // usage line; it is cut to the bare file name here.
        if (QCoreApplication::instance()) {
            line.output.replace(QCoreApplication::arguments().constFirst(), program);
        }
        return line;
    }
    if (parser.isSet(version)) {
        // Both values come from static setters, which main() must have called before parse().
        line.output = QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion());
        return line;
    }
    line.run = true;
    line.simulatedPen = parser.isSet(simulated);
    return line;
}
