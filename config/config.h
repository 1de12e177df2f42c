// The optional configuration file KORVEN.MGR: four screen colours and the
// two mouse ratios.
#ifndef CONFIG_CONFIG_H
#define CONFIG_CONFIG_H

void read_config(void);

#endif
