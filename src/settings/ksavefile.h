#pragma once

#include <QByteArray>
#include <QString>

namespace VxSaveFile {

// Replaces the file at path with data in one step (QSaveFile): the old file
// stays whole unless every byte was written and the commit succeeded. False on
// any failure, with the reason in *error when given.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace VxSaveFile
