#pragma once
// The operator prompts of the camera side: the model name, the picture to
// load as the virtual camera and the file a frame is saved to. Each prompt
// has a replaceable provider, so that tests and scripted runs answer it;
// without one a widget dialog asks (and without a widget application the
// answer is empty, as if the operator had cancelled).

#include <QString>

#include <functional>

namespace KVisionPrompts {

using TextProvider = std::function<QString(const QString &label, const QString &proposed)>;
using FileProvider = std::function<QString(const QString &title, const QString &filter)>;

// A line of text; empty when cancelled.
QString askText(const QString &label, const QString &proposed);
// A picture file to open or to save to; empty when cancelled.
QString askOpenFile(const QString &title, const QString &filter);
QString askSaveFile(const QString &title, const QString &filter);

// An empty function restores the dialogs.
void setTextProvider(TextProvider provider);
void setOpenFileProvider(FileProvider provider);
void setSaveFileProvider(FileProvider provider);

} // namespace KVisionPrompts
