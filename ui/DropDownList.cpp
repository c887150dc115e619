#include "ui/DropDownList.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

bool isSeparator(const QModelIndex& index) {
    // How QComboBox::insertSeparator marks its separators.
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

// Rows of one fixed height. The style's menu-like rows of a combo box's list are as high as a
// menu's items and take no height from the model. A separator is a thin line between rows.
class FixedHeightDelegate : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (isSeparator(index)) return {0, kSeparatorHeight};
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!isSeparator(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int y = option.rect.center().y();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.left() + 2, y, option.rect.right() - 2, y);
    }

private:
    static constexpr int kSeparatorHeight = 5;
    int height_;
};

}  // namespace

bool DropDownList::isSearchKey(const QKeyEvent& event) const {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint()) return false;
    // A space continues a search ("Intel P..."); on its own it opens the list.
    const bool searching =
        sinceLastKey_.isValid() && sinceLastKey_.elapsed() <= QApplication::keyboardInputInterval();
    return !text.at(0).isSpace() || (searching && !typed_.isEmpty());
}

int DropDownList::search(const QKeyEvent& event) {
    if (!sinceLastKey_.isValid() || sinceLastKey_.elapsed() > QApplication::keyboardInputInterval())
        typed_.clear();
    sinceLastKey_.start();
    typed_ += event.text();
    return findText(typed_, Qt::MatchStartsWith);  // the first from the top, any case
}

void DropDownList::keyPressEvent(QKeyEvent* event) {
    if (!isSearchKey(*event)) {
        QComboBox::keyPressEvent(event);
        return;
    }
    event->accept();
    const int row = search(*event);
    if (row < 0 || row == currentIndex()) return;
    setCurrentIndex(row);
    // As a choice made with the mouse.
    emit activated(row);
    emit textActivated(itemText(row));
}

bool DropDownList::eventFilter(QObject* watched, QEvent* event) {
    // In the open list the letters move the highlight alone; Enter or a click chooses.
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isSearchKey(key)) {
            const int row = search(key);
            if (row >= 0)
                view()->setCurrentIndex(model()->index(row, modelColumn(), rootModelIndex()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void DropDownList::showPopup() {
    // The list's view is made when it is first needed, not with the window.
    if (!popupPrepared_) {
        popupPrepared_ = true;
        if (itemHeight_ > 0) setItemDelegate(new FixedHeightDelegate(itemHeight_, this));
        view()->installEventFilter(this);
    }
    QComboBox::showPopup();
}
