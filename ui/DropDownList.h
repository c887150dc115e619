#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QString>

// A drop-down list that answers the keyboard as a classic desktop drop-down list does: typed
// letters select the first item that begins with all the letters typed so far, and a pause
// longer than the system's keyboard input interval starts a new search. Qt's own list instead
// moves to the next item that begins with a letter typed again. Space opens the list unless it
// continues a search. The rows of the open list are itemHeight pixels high.
class DropDownList : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)
public:
    using QComboBox::QComboBox;

    int itemHeight() const { return itemHeight_; }
    void setItemHeight(int height) { itemHeight_ = height; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row that the letters typed so far, this key's included, begin; -1 for none.
    int search(const QKeyEvent& event);
    bool isSearchKey(const QKeyEvent& event) const;

    int itemHeight_ = 0;  // 0: the style's own
    bool popupPrepared_ = false;
    QString typed_;
    QElapsedTimer sinceLastKey_;
};
