#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// Shown while the program starts: the maker, a picture, the product and the years. It closes
// and destroys itself on its timer, once the event loop serves the tick.
class SplashScreen : public QWidget {
  public:
    static constexpr int kInterval = 4000;  // ms

    SplashScreen();

  private:
    QLabel* makerBand_;
    QLabel* picture_;
    QLabel* productLabel_;
    QTimer* timer_;
};

// Creates the splash screen, shows it and paints it at once, before the event loop runs.
SplashScreen* ShowSplash();
