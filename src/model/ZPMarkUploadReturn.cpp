#include "model/ZPMarkUploadReturn.h"

#include "platform/base/Strings.h"

std::string ZPMarkUploadReturn::markStateText() const {
    return base::stringf("%d-%d-%d-%d", status, user_times, need_times, valid);
}
