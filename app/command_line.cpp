#include "app/command_line.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace {

void Print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    (void)std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    (void)std::fflush(stream);
}

// The options that Qt's application objects and the X11 platform take off
// the command line themselves: known here so that they are no error, shown
// by --help-all only.
void AddQtOptions(QCommandLineParser& parser, bool shown) {
    const char* const with_value[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
        "title",    "qwindowicon",        "icon",          "session", "display",         "name",     "visual",
        "style",    "stylesheet",         "qmljsdebugger"};
    const char* const flags[] = {"reverse", "testability", "widgetcount", "sync",
                                 "dograb",  "nograb",      "qdevel",      "qdebug"};
    for (const char* name : with_value) {
        QCommandLineOption option(QString::fromLatin1(name), QStringLiteral("Qt's own option."),
                                  QStringLiteral("value"));
        if (!shown) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : flags) {
        QCommandLineOption option(QString::fromLatin1(name), QStringLiteral("Qt's own option."));
        if (!shown) option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

void SetUp(QCommandLineParser& parser, bool qt_options_shown) {
    parser.setApplicationDescription(
        QStringLiteral("Finds Ethernet field devices on the local network, sets "
                       "their addresses and opens their debug windows."));
    // Qt's options are words after a single dash (-platform, -style).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    AddQtOptions(parser, qt_options_shown);
}

// The help text. Without an application object the parser does not know the
// program's name.
QString HelpText(bool qt_options_shown) {
    QCommandLineParser parser;
    SetUp(parser, qt_options_shown);
    QString text = parser.helpText();
    const QString unnamed = QStringLiteral("<executable_name>");
    if (const qsizetype at = text.indexOf(unnamed); at >= 0) text.replace(at, unnamed.size(), QStringLiteral("rigset"));
    return text;
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, const QString& version) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.isEmpty()) arguments << QStringLiteral("rigset");

    QCommandLineParser parser;
    SetUp(parser, false);

    if (!parser.parse(arguments)) {
        Print(stderr,
              QStringLiteral("rigset: %1\nTry 'rigset --help' for more information.\n").arg(parser.errorText()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        Print(stdout, HelpText(parser.isSet(QStringLiteral("help-all"))));
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        Print(stdout, QStringLiteral("rigset %1\n").arg(version));
        return 0;
    }
    return std::nullopt;
}
