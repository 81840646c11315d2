#RULE_ETC
a	b ;;x
#RULE_DIC

z