#include "app/model/search_contents_keys.h"

#include <stdexcept>

namespace app::model {

const SearchFilters& SearchContentsKeys::getSearchFiler(ContentType type) const {
    switch (type) {
        case ContentType::style:
            return styleFilters;
        case ContentType::voice:
            return voiceFilters;
        case ContentType::multipad:
            return multipadFilters;
        case ContentType::song:
            return songFilters;
        case ContentType::pack:
            break;
    }
    throw std::logic_error("not implements");
}

}  // namespace app::model
