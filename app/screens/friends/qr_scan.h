#pragma once

#include "widgets/qr_scanner.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <optional>

class QrCodeScanner;
class Router;
class SnackBarHost;

// Opens the scanner page for `purpose` above everything and completes with the code it took,
// or none when it was closed otherwise. Refused codes show as error snack bars.
QCoro::Task<std::optional<QString>> scanQrCode(Router &router, SnackBarHost &snackBars,
                                               QPointer<QrCodeScanner> scanner, QrScannerPurpose purpose);
