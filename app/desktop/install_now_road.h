#pragma once

// The content installer's install-now road in the form the information cards take it: each call
// makes a new installer (with its own downloader) over a road page of the card, and keeps that
// installer until the road has ended, whether or not anyone waits for it.

#include "app/widgets/content_card_model.h"

namespace app::desktop {

widgets::InstallNowRoad installNowRoad();

}  // namespace app::desktop
