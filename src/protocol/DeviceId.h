#pragma once
// The IEEE 1284 device id a box reports for each printer
// ("MFG:HP;MDL:LaserJet 1020;CMD:PJL,PCL;"): read by the driver choice and
// by the spooler's backend, which lists the printers it finds.
#include <QString>
#include <QStringList>

struct DeviceId {
  QString manufacturer;  // MFG or MANUFACTURER
  QString model;         // MDL or MODEL
  QStringList commands;  // CMD or COMMAND SET, split at ","
};

// Reads "KEY:value;" pairs; keys ignore case and surrounding blanks.
DeviceId ParseDeviceId(const QString &ieee1284);
