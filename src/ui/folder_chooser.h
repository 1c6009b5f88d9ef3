// A folder chooser for a touch screen: the current folder on top, its sub-folders as a list
// of finger-sized rows (one touch opens a folder, a drag scrolls), and large buttons to go up,
// back to where it started, to accept the folder shown and to cancel. Hidden folders are
// not listed; a folder that cannot be read says so. Created for one choice and freed after.
#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;

namespace korban::ui {

class TouchButton;

class FolderChooser : public QDialog {
    Q_OBJECT
public:
    FolderChooser(const QString& title, const QString& start, QWidget* parent = nullptr);

    // Shows the chooser modally; the chosen folder, or nullopt when it was cancelled.
    static std::optional<QString> choose(QWidget* parent, const QString& title, const QString& start);

    const QString& folder() const { return folder_; }
    QStringList subfolders() const;
    // What a touch does: open a sub-folder by name, go to the parent, go back to the start.
    bool openSubfolder(const QString& name);
    void goUp();
    void goToStart();
    QListWidget* list() const { return list_; }

private:
    void showFolder(const QString& folder);
    void touched(QListWidgetItem* item);

    QString start_;
    QString folder_;
    QLabel* path_ = nullptr;
    QLabel* note_ = nullptr;
    QListWidget* list_ = nullptr;
    TouchButton* up_ = nullptr;
};

}  // namespace korban::ui
