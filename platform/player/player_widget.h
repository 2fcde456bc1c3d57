// The player window: a widget on the owner thread that takes the newest
// picture and state from its player when it paints, places itself where the
// player was told to be, and turns clicks on motion windows and, while
// pan/tilt steering is on, on the picture into messages to its owner
// control. Other clicks go on to the window below.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "player_state.h"

namespace pv::player {

class PlayerWidget : public QWidget {
public:
    PlayerWidget(std::shared_ptr<PlayerState> state, QWidget* parent);
    ~PlayerWidget() override;

    window::Handle handle() const { return handle_; }

    // The messages a player posts to its window: pick up the newest state,
    // and go (the player was destroyed on another thread).
    static constexpr uint32_t kSync = window::WM_USER + 0x7F00;
    static constexpr uint32_t kRetire = window::WM_USER + 0x7F01;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool OnMessage(const window::Message& message);
    void ApplyPlacement();
    void Follow(QWidget* parent);
    // Picture coordinates of a point of the window.
    QPoint PicturePoint(const QPoint& p, const PlayerView& view) const;

    std::shared_ptr<PlayerState> state_;
    window::Handle handle_ = 0;
    uint64_t placement_ = ~uint64_t{0};
    bool fill_ = true;
    QPointer<QWidget> followed_;  // the parent whose size it takes
    QImage picture_;              // the newest picture, top line first
};

}  // namespace pv::player
