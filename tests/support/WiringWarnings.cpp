#include "WiringWarnings.h"

#include <QRegularExpression>

namespace WiringWarnings {

namespace {

QtMessageHandler testLog = nullptr;

void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The test log prints it (or swallows it when the test expects it).
    if (testLog)
        testLog(type, context, message);
    if (type == QtWarningMsg && isWiringFault(message))
        QTest::qFail(qPrintable(QStringLiteral("Broken wiring: ") + message), context.file, context.line);
}

} // namespace

bool isWiringFault(const QString &message)
{
    static const QRegularExpression fault(QStringLiteral(
        R"(^QObject::(connect|disconnect)\b|^QMetaObject::invokeMethod: No such method|(unknown|non-existing|non-existent) property)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return fault.match(message).hasMatch();
}

int exec(QObject *test, int argc, char **argv)
{
    // The test log installs its own handler as it starts; this one goes in front of it.
    QTest::qInit(test, argc, argv);
    testLog = qInstallMessageHandler(handle);
    const int failures = QTest::qRun();
    qInstallMessageHandler(testLog);
    testLog = nullptr;
    QTest::qCleanup();
    return failures;
}

} // namespace WiringWarnings
