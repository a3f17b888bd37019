#pragma once
// Saying to the user what a command or a page action came to.
#include <QString>
#include <functional>

#include "protocol/BoxSession.h"
#include "settings/PageNotice.h"

namespace settings {

// What happened, where that is the news (the box cannot be reached, another
// command is running, the link broke: each said once, in its own words);
// otherwise (no answer, an answer that does not fit) the page's own text for
// the setting that failed, or what happened when the page has none. Nothing
// for a reply that is Ok.
void TellFailure(const protocol::Reply& reply, const QString& pageText = {});

// Each notice in its turn, with the box its kind calls for. refresh runs,
// once, when the user asks, after a setting went unanswered, to see what the
// box has now.
void Tell(const Notices& notices, std::function<void()> refresh = {});
// What the user is asked after a setting went out unanswered.
QString UnconfirmedText(const protocol::Reply& reply);

}  // namespace settings
