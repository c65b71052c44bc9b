#include "app/outputs/providers/Custom.h"

Custom::Custom(ViewInterface* view) : Provider(view, QStringLiteral("Custom"))
{
    m_flags |= ViewCustom | ViewStreamUrl | ViewCustomSelect | ViewCustomAdd | ViewCustomRemove | ViewCustomEdit;
}

Custom::~Custom() = default;
