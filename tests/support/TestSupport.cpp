#include "TestSupport.h"

#include <QStandardPaths>

namespace TestSupport {

void isolateStandardPaths()
{
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace TestSupport
