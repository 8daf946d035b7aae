#pragma once
#include "ui/look/Colors.h"

#include <QApplication>
#include <QPalette>

// A fixed application palette with a distinct value for every system colour the controls read,
// so that pixel tests know what each system colour resolves to.
namespace testpal {

constexpr ui::Color kFace = ui::rgb(212, 208, 200);       // button face
constexpr ui::Color kShadow = ui::rgb(128, 128, 128);     // button shadow
constexpr ui::Color kDkShadow = ui::rgb(64, 64, 64);      // 3-D dark shadow
constexpr ui::Color kHighlight3D = ui::rgb(255, 255, 255); // button highlight
constexpr ui::Color kLight3D = ui::rgb(227, 227, 227);    // 3-D light
constexpr ui::Color kSelection = ui::rgb(10, 36, 106);    // highlight
constexpr ui::Color kBtnText = ui::rgb(0, 0, 0);
constexpr ui::Color kGrayText = ui::rgb(80, 80, 80); // reads as text on the face, so it is kept
constexpr ui::Color kWindow = ui::rgb(250, 250, 250);
constexpr ui::Color kInfoBk = ui::rgb(255, 255, 225);
constexpr ui::Color kInfoText = ui::rgb(0, 0, 128);

inline void install()
{
    QPalette p = QApplication::palette();
    auto set = [&p](QPalette::ColorRole role, ui::Color c) { p.setColor(QPalette::All, role, ui::toQColor(c)); };
    set(QPalette::Button, kFace);
    set(QPalette::Dark, kShadow);
    set(QPalette::Shadow, kDkShadow);
    set(QPalette::Light, kHighlight3D);
    set(QPalette::Midlight, kLight3D);
    set(QPalette::Highlight, kSelection);
    set(QPalette::ButtonText, kBtnText);
    set(QPalette::Base, kWindow);
    set(QPalette::ToolTipBase, kInfoBk);
    set(QPalette::ToolTipText, kInfoText);
    set(QPalette::Text, ui::rgb(0, 0, 0));
    p.setColor(QPalette::Disabled, QPalette::Text, ui::toQColor(kGrayText));
    QApplication::setPalette(p);
}

} // namespace testpal
