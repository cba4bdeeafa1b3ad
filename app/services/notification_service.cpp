#include "services/notification_service.h"

NotificationService &NotificationService::instance()
{
    static auto *service = new NotificationService;
    return *service;
}
