// The picture's geometry that both zemta and zemta-map must agree on: the
// view width's range and default, and the separation every row starts
// with (12 columns, or a custom message's length up to 20). A map made for
// a picture is sized by these, so they have one home.
#pragma once

constexpr int kDefaultViewWidth = 79;
constexpr int kMinViewWidth = 30;
constexpr int kMaxViewWidth = 80;
constexpr int kDefaultSeparation = 12;
constexpr int kMaxStartSeparation = 20;
