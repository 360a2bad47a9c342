#pragma once

#include <QString>

namespace octavel::ui {

// The file dialog control the window's Load and Save As commands use: a filter in the form
// "Description|pattern|...", the index (from 1) of the filter to offer first, and the file
// name, which a dialog opens at and, once closed, reports as one text holding the full path.
// A cancelled dialog leaves the file name as it was.
class FileDialog {
public:
    virtual ~FileDialog() = default;

    void setFilter(const QString& filter) { filter_ = filter; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    void setFileName(const QString& name) { fileName_ = name; }
    [[nodiscard]] QString fileName() const { return fileName_; }

    // Lets the user pick an existing file.
    virtual void showOpen() = 0;
    // Lets the user pick or type any name; never asks about overwriting.
    virtual void showSave() = 0;

protected:
    QString filter_;
    int filterIndex_ = 1;
    QString fileName_;
};

} // namespace octavel::ui
